#include <gtest/gtest.h>

#include "ClaimsFixture.h"
#include "platform/AutomationError.h"

using namespace halcyra::platform;

namespace {

// One line of claim 1 with the given extra columns and values (SQL text).
std::string Line(int line_id, const std::string& columns = "", const std::string& values = "") {
  return "INSERT INTO ClaimsDetails (ClaimID, LineID, ProcedureCode, Charges, Measure, "
         "DaysOrUnits, DiagnosisCodeID, ServiceDateFrom, ServiceDateTo" +
         columns + ") VALUES (1, " + std::to_string(line_id) +
         ", '99213', 10, 'UN', 1, 1, '2026-11-02', '2026-11-03'" + values + ");";
}

const std::string kOxygen =
    ", CMNType, CMNMonthsDME, DMERCCategory, DMERCBloodTest, DMERCBloodTestQty, "
    "DMERCOxyTestResult, DMERCBloodTestDate";

}  // namespace

TEST(ServiceLines, LineSegments) {
  const std::string skipped =
      Line(1) + Line(3) + "INSERT INTO ClaimsDetails (ClaimID, LineID) VALUES (1, 2);";
  const std::string flags = Line(1, ", Emergency, FamilyPlan, DiagnosisCodeID2", ", 1, 0, 2");
  const SegmentCase cases[] = {
      {"a line without procedure code is skipped with its number",
       {},
       {"LX*1\n", "LX*3\n", "REF*6R*3\n"},
       {"LX*2", "REF*6R*2"},
       skipped.c_str()},
      {"emergency, two pointers, no family planning",
       {},
       {"LX*1\nSV1*HC:99213*10*UN*1***1:2**Y\nDTP*472*RD8*20261102-20261103\nREF*6R*1\n"},
       {"PS1", "NM1*QB"},
       flags.c_str()},
  };
  for (const auto& c : cases) CheckSegmentCase(c);
}

TEST(ServiceLines, DurableMedicalEquipment) {
  const std::string rental = Line(1, ", CMNType, CMNMonthsDME, DMERCCategory", ", 'I', '6', '09'");
  const std::string oxygen_test1 =
      Line(1, kOxygen, ", 'R', '12', '11', '1', '55', '2', '2026-10-15'");
  const std::string oxygen_test2 =
      Line(1, kOxygen, ", 'R', '12', '11', '2', '88', '3', '2026-10-16'");
  const std::string no_form = Line(1, ", CMNType, DMERCCategory, DMERCInfoID", ", 'I', '05', 7001");
  const SegmentCase cases[] = {
      {"category 09: CR3, no CR5, commercial PWK; no SV5 without its quantity",
       {},
       {"PWK*CT*NS\nCR3*I*MO*6\nCRC*09*Y*38\nDTP*472"},
       {"SV5", "CR5", "DTP*480", "DTP*481", "LQ"},
       rental.c_str()},
      {"oxygen, test type 1 on a Medicare claim",
       {{"FilingIndicator", "MB"}},
       {"PWK*CT*AD\nCR5*R*12********55****2\nCRC*11*Y*38\nDTP*472*RD8*20261102-20261103\n"
        "DTP*480*D8*20261015\n"},
       {"CR3"},
       oxygen_test1.c_str()},
      {"oxygen, another test type",
       {},
       {"CR5*R*12*********88****3\n", "DTP*481*D8*20261016\n"},
       {"DTP*480"},
       oxygen_test2.c_str()},
      {"no certificate values: no LQ", {}, {"CRC*05*Y*38\n"}, {"LQ", "FRM"}, no_form.c_str()},
  };
  for (const auto& c : cases) CheckSegmentCase(c);
}

TEST(ServiceLines, OrderingProvider) {
  const std::string ordered = Line(1, ", OrderingProviderID", ", 103");
  const std::string ordered_with_npi =
      ordered +
      "UPDATE MasterProviders SET MiddleName = ' J ', Phone = NULL, UseNPI = 1, "
      "NPINumber = '1555555555', EtinType = '1G' WHERE ProviderID = 103";
  const std::string unknown = Line(1, ", OrderingProviderID", ", 999");
  const SegmentCase cases[] = {
      {"without middle name",
       {},
       {"NM1*DK*1*O'NEIL*PAT****24*333445555\nN3*9 ELM ST\nN4*BANGOR*ME*04401\n"
        "PER*IC*PAT O'NEIL*TE*207-555-0199\n"},
       {},
       ordered.c_str()},
      {"with middle name, NPI and code 1G, without phone",
       {},
       {"NM1*DK*1*O'NEIL*PAT*J***XX*1555555555\nN3*9 ELM ST\nN4*BANGOR*ME*04401\n"
        "REF*1G*333445555\n"},
       {"PER*IC*PAT J O'NEIL"},
       ordered_with_npi.c_str()},
      {"unknown provider: nothing", {}, {"LX*1"}, {"NM1*DK"}, unknown.c_str()},
  };
  for (const auto& c : cases) CheckSegmentCase(c);
}

TEST(ServiceLines, UnreadableLineValuesAreTypeMismatches) {
  const std::string cases[] = {
      Line(1, ", Emergency", ", NULL"),
      Line(1, ", FamilyPlan", ", 'perhaps'"),
      Line(1, ", CMNType, DMERCCategory, DMERCBloodTest", ", 'R', '11', NULL"),
  };
  for (const auto& setup : cases) {
    SCOPED_TRACE(setup);
    ClaimsFixture fixture;
    fixture.Db().ExecuteScript(setup);
    fixture.InsertClaim(1);
    try {
      fixture.Build();
      ADD_FAILURE() << "no error";
    } catch (const AutomationError& error) {
      EXPECT_EQ(error.number(), kTypeMismatch);
    }
  }
}
