#pragma once

#include <cstddef>
#include <string>

namespace clearinghouse_sim {

// Code tables of realistic size for the synchronization page, generated the same way
// every time. An edition is one month's release (1 = January 2026 ... 12): from one
// edition to the next about 4% of the descriptions change and 1% of the codes are
// replaced by new ones. Descriptions include apostrophes, quotes, ampersands,
// semicolons, SQL and accented letters. The root carries Changed, the edition's date.
inline constexpr std::size_t kIcd9Records = 70000;
inline constexpr std::size_t kIcd10Records = 70000;
inline constexpr std::size_t kProcedureRecords = 15000;

// <ICD9 EC="0" ED="" Changed="..."><C ID="" Ds=""/>...</ICD9>, UTF-8, no indentation.
std::string GenerateIcd9File(int edition, std::size_t records = kIcd9Records);
// <ICD10 ...><C ID="" Ds=""/>...</ICD10>: ICD-10-CM-shaped codes without the dot, a
// letter other than U, two digits, then none to four more letters or digits ("I10",
// "E119", "J45909", "S5201XA"); distinct for up to 700,000 records.
std::string GenerateIcd10File(int edition, std::size_t records = kIcd10Records);
// <ProcedureCodes ...><P ID="" Ds="" Lv="" Ty=""/>...</ProcedureCodes>.
std::string GenerateProcedureFile(int edition, std::size_t records = kProcedureRecords);

// "2026-MM-01 00:00:00" of the edition.
std::string EditionDate(int edition);

}  // namespace clearinghouse_sim
