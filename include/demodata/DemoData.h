#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/database/Connection.h"
#include "settings/X12Versions.h"
#include "x12utils/X12Version.h"

namespace halcyra::demodata {

struct DemoDataOptions {
  std::uint64_t seed = 1;
  int claims = 100;
  int claims_per_batch = 25;
  // The day the data is made on (YYYYMMDD); 0 for today. Services fall in the year
  // before it, as a practice's claims waiting to be sent do.
  int today = 0;
  // Adds the shapes a payer rejects on purpose (a line without procedure code
  // between written lines), for testing what the front end does with them.
  bool invalid_shapes = false;
  // A few claims the clearinghouse rejects: every 25th from the fifth on has a total
  // 10.00 above the sum of its lines, and the last repeats the first claim's number.
  bool rejections = false;
  // The guide the data is billed in. 5010 data names every provider by an NPI, codes
  // diagnoses in ICD-10-CM, gives facilities nine-digit ZIP codes, one billing
  // provider a pay-to address and other-payer claims the patient's remaining
  // liability; everything else, the faults asked for included, is as in 4010.
  x12utils::m837Data::X12Version x12_version = x12utils::m837Data::X12Version::k4010;
};

// What the generator made, and the identifiers the settings file needs to build
// interchanges from it.
struct DemoDataSummary {
  int claims = 0;
  int lines = 0;
  std::vector<int> batch_ids;            // every batch is in status S
  std::string practice_identifier;       // DefaultIdentifier
  std::string practice_identifier_type;  // DefaultIdentifierType
  std::string application_id;            // DefaultApplicationID
  std::string clearinghouse_identifier;  // CHIdentifier
  std::string clearinghouse_identifier_type;
  x12utils::m837Data::X12Version x12_version = x12utils::m837Data::X12Version::k4010;
};

// The clearinghouse entity's identifier in generated databases.
inline constexpr const char* kDemoClearinghouseIdentifier = "870123456";

// The values a command line's --x12-version takes (the X12Version setting's), and the
// guide of one of them.
inline std::vector<std::string> X12VersionValues() {
  std::vector<std::string> values;
  for (const settings::X12VersionChoice& choice : settings::kX12Versions)
    values.emplace_back(choice.value);
  return values;
}
inline x12utils::m837Data::X12Version X12VersionOfValue(const std::string& value) {
  return value == "5010" ? x12utils::m837Data::X12Version::k5010
                         : x12utils::m837Data::X12Version::k4010;
}

// Fills an empty claims database (created from the claims schema) in one
// transaction: the practice, the clearinghouse, payers, providers, users, members
// and claim batches in status S. The same seed and count give the same rows. Every
// claim joins completely in the 837 claim query, and the claims cover the shapes
// the loops treat differently: patient as subscriber or dependent; billing provider
// person or organisation, with and without NPI; referring and ordering providers;
// a secondary payer with line adjustments; ambulance, spinal and homebound data;
// DMERC lines of categories 09 and 11 with certificate form values; purchased
// services; a service facility by reference and one typed on the claim; tertiary
// claims, other subscribers who are not the insured, organisation members and
// providers, up to eight diagnoses, four modifiers and six lines; and apostrophes,
// "&", "<", accents and delimiter characters in values. Without invalid_shapes every
// claim passes the payers' front-end edits (ValidateX12).
DemoDataSummary FillDemoData(platform::database::Connection& connection,
                             const DemoDataOptions& options);

// Creates the database file with the claims schema and fills it. Raises when the
// file exists.
DemoDataSummary GenerateDemoDatabase(const std::string& path, const DemoDataOptions& options);

}  // namespace halcyra::demodata
