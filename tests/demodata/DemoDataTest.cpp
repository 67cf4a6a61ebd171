#include <gtest/gtest.h>

#include "DemoFixture.h"
#include "platform/AutomationError.h"
#include "x12utils/InterchangeStatements.h"

using namespace halcyra::platform;
using namespace halcyra::demodata;
using namespace halcyra::x12utils::m837Data;

namespace {

std::string DumpAll(database::Connection& connection) {
  return Rows(connection, "SELECT * FROM Claims ORDER BY ClaimID") +
         Rows(connection, "SELECT * FROM ClaimsDetails ORDER BY ClaimID, LineID") +
         Rows(connection,
              "SELECT * FROM ClaimsDetailsCAS ORDER BY ClaimID, LineID, GroupCode, CodeValue") +
         Rows(connection, "SELECT * FROM Members ORDER BY MemberID") +
         Rows(connection, "SELECT * FROM DMERCFormsValues ORDER BY DMERCInfoID, FieldID");
}

// Every claim in S of every batch comes back from the claim query exactly once.
void ExpectEveryClaimJoins(database::Connection& connection, const DemoDataSummary& summary) {
  long joined = 0;
  for (int batch : summary.batch_ids) {
    long rows = 0;
    for (auto claims = connection.OpenRecordset(kClaimQuery, {batch}); !claims.IsEOF();
         claims.MoveNext())
      ++rows;
    EXPECT_EQ(rows, Count(connection, std::string(kClaimCountQuery), {batch})) << "batch " << batch;
    joined += rows;
  }
  EXPECT_EQ(joined, summary.claims);
}

}  // namespace

TEST(DemoData, TheSameSeedGivesTheSameDatabase) {
  TempFolder folder;
  const DemoDataOptions options{42, 120, 25};
  GenerateDemoDatabase(folder.File("a.db"), options);
  GenerateDemoDatabase(folder.File("b.db"), options);
  GenerateDemoDatabase(folder.File("c.db"), {43, 120, 25});
  database::Connection a(ConnectionStringFor(folder.File("a.db")));
  database::Connection b(ConnectionStringFor(folder.File("b.db")));
  database::Connection c(ConnectionStringFor(folder.File("c.db")));
  EXPECT_EQ(DumpAll(a), DumpAll(b));
  EXPECT_NE(DumpAll(a), DumpAll(c));
}

TEST(DemoData, ClaimsJoinTheBuilderQueriesAndCoverTheShapes) {
  TempFolder folder;
  const std::string path = folder.File("demo.db");
  const DemoDataSummary summary = GenerateDemoDatabase(path, {7, 400, 25});
  database::Connection connection(ConnectionStringFor(path));
  EXPECT_EQ(summary.claims, 400);
  EXPECT_EQ(summary.batch_ids.size(), 16u);
  EXPECT_EQ(Count(connection, "SELECT COUNT(*) FROM ClaimBatches WHERE Status = 'S'"), 16);
  ExpectEveryClaimJoins(connection, summary);

  // The settings the builder needs point at rows that exist.
  EXPECT_EQ(
      Count(connection, "SELECT COUNT(*) FROM Entities WHERE ETIN = ? AND IdentifierCode = 'P'",
            {summary.practice_identifier}),
      1);
  EXPECT_EQ(connection
                .OpenRecordset("SELECT IdentifierType FROM Entities WHERE ETIN = ?",
                               {summary.clearinghouse_identifier})
                .Field(0),
            summary.clearinghouse_identifier_type);
  EXPECT_EQ(Count(connection,
                  "SELECT COUNT(*) FROM Claims C LEFT JOIN Users U ON U.Username = "
                  "C.Username WHERE U.UserID IS NULL"),
            0);

  struct Shape {
    const char* name;
    const char* count_sql;
  } shapes[] = {
      {"patient is the subscriber",
       "SELECT COUNT(*) FROM Claims WHERE InsuredPatientRelation = '18'"},
      {"patient is a dependent",
       "SELECT COUNT(*) FROM Claims WHERE InsuredPatientRelation <> '18' AND PatientID <> "
       "InsuredID"},
      {"billing person with NPI",
       "SELECT COUNT(*) FROM Claims C, MasterProviders M WHERE M.ProviderID = C.BillingProviderID "
       "AND M.EntityTypeID = '1' AND M.UseNPI = 1"},
      {"billing person without NPI",
       "SELECT COUNT(*) FROM Claims C, MasterProviders M WHERE M.ProviderID = C.BillingProviderID "
       "AND M.EntityTypeID = '1' AND M.UseNPI = 0"},
      {"billing organisation with NPI",
       "SELECT COUNT(*) FROM Claims C, MasterProviders M WHERE M.ProviderID = C.BillingProviderID "
       "AND M.EntityTypeID = '2' AND M.UseNPI = 1"},
      {"billing organisation, NPI flag NULL",
       "SELECT COUNT(*) FROM Claims C, MasterProviders M WHERE M.ProviderID = C.BillingProviderID "
       "AND M.EntityTypeID = '2' AND M.UseNPI IS NULL"},
      {"billing and rendering the same",
       "SELECT COUNT(*) FROM Claims WHERE BillingProviderID = RenderingProviderID AND PayerID = "
       "RendProvPayerInfo"},
      {"rendering without own enrolment",
       "SELECT COUNT(*) FROM Claims WHERE RendProvPayerInfo = 0"},
      {"referring provider", "SELECT COUNT(*) FROM Claims WHERE ReferringProviderID > 0"},
      {"no referring provider", "SELECT COUNT(*) FROM Claims WHERE ReferringProviderID = 0"},
      {"ordering provider", "SELECT COUNT(*) FROM ClaimsDetails WHERE OrderingProviderID > 0"},
      {"secondary payer", "SELECT COUNT(*) FROM Claims WHERE SecondaryPayerID > 0"},
      {"billed to the secondary", "SELECT COUNT(*) FROM Claims WHERE PriPayerIDResp = 2"},
      {"more than six adjustments of a group",
       "SELECT COUNT(*) FROM (SELECT ClaimID FROM ClaimsDetailsCAS WHERE GroupCode = 'CO' GROUP BY "
       "ClaimID, LineID HAVING COUNT(*) > 6)"},
      {"two adjustment groups on a line",
       "SELECT COUNT(*) FROM (SELECT ClaimID FROM ClaimsDetailsCAS GROUP BY ClaimID, LineID HAVING "
       "COUNT(DISTINCT GroupCode) = 2)"},
      {"ambulance", "SELECT COUNT(*) FROM Claims WHERE Len(AmbTranspCode) > 0"},
      {"spinal", "SELECT COUNT(*) FROM Claims WHERE Len(SpinalConditionCode) > 0"},
      {"spinal without x-rays", "SELECT COUNT(*) FROM Claims WHERE SpinalXRays = '0'"},
      {"homebound", "SELECT COUNT(*) FROM Claims WHERE HomeBoundInd = 1"},
      {"DMERC category 09", "SELECT COUNT(*) FROM ClaimsDetails WHERE DMERCCategory = '09'"},
      {"DMERC category 11", "SELECT COUNT(*) FROM ClaimsDetails WHERE DMERCCategory = '11'"},
      {"certificate values", "SELECT COUNT(DISTINCT DMERCInfoID) FROM DMERCFormsValues"},
      {"DMERC line without certificate values",
       "SELECT COUNT(*) FROM ClaimsDetails D WHERE D.DMERCInfoID > 0 AND NOT EXISTS (SELECT 1 FROM "
       "DMERCFormsValues V WHERE V.DMERCInfoID = D.DMERCInfoID)"},
      {"purchased service",
       "SELECT COUNT(*) FROM ClaimsDetails D, OutsideFacilities F WHERE F.OutsideFacilityID = "
       "D.OutsideFacilityID AND F.PurchServProvNumber = '12345'"},
      {"service facility by reference", "SELECT COUNT(*) FROM Claims WHERE OtherFacilityID > 0"},
      {"service facility typed on the claim",
       "SELECT COUNT(*) FROM Claims WHERE OtherFacilityID = 0 AND Len(OtherFacilityName) > 0"},
      {"apostrophe in a patient name",
       "SELECT COUNT(*) FROM Claims C, Members P WHERE P.MemberID = C.PatientID AND P.LastName "
       "LIKE '%''%'"},
      {"apostrophe in a batch number", "SELECT COUNT(*) FROM Claims WHERE BatchNumber LIKE '%''%'"},
      {"Medicare claim", "SELECT COUNT(*) FROM Claims WHERE FilingIndicator = 'MB'"},
      {"commercial claim", "SELECT COUNT(*) FROM Claims WHERE FilingIndicator = 'CI'"},
      {"Medicaid resubmission", "SELECT COUNT(*) FROM Claims WHERE Len(MedicaidResubmitCode) > 0"},
      {"related causes",
       "SELECT COUNT(*) FROM Claims WHERE CondRelAutoAccident = 1 AND CondRelEmployment = 1 AND "
       "CondRelOtherAccident = 1 AND CondRelAnotherParty = 1"},
      {"diagnosis 2 missing before 3",
       "SELECT COUNT(*) FROM Claims WHERE DiagCode2 IS NULL AND DiagCode3 IS NOT NULL"},
  };
  for (const auto& shape : shapes) EXPECT_GT(Count(connection, shape.count_sql), 0) << shape.name;
}

TEST(DemoData, LinesWithoutProcedureCodeOnlyWhenAskedFor) {
  TempFolder folder;
  const char* const kNoProcedure = "SELECT COUNT(*) FROM ClaimsDetails WHERE ProcedureCode = ''";
  DemoDataOptions options{7, 400, 25};
  GenerateDemoDatabase(folder.File("valid.db"), options);
  options.invalid_shapes = true;
  GenerateDemoDatabase(folder.File("invalid.db"), options);
  database::Connection valid(ConnectionStringFor(folder.File("valid.db")));
  database::Connection invalid(ConnectionStringFor(folder.File("invalid.db")));
  EXPECT_EQ(Count(valid, kNoProcedure), 0);
  EXPECT_GT(Count(invalid, kNoProcedure), 0);
}

TEST(DemoData, TheBuilderQueriesReadTheGeneratedValues) {
  TempFolder folder;
  const std::string path = folder.File("demo.db");
  GenerateDemoDatabase(path, {3, 200, 25});
  database::Connection connection(ConnectionStringFor(path));

  // The alias InsuredID (the member number) answers, not C.InsuredID.
  auto claims = connection.OpenRecordset(kClaimQuery, {1});
  const std::string claim_id = claims.Field("ClaimID");
  auto member = connection.OpenRecordset(
      "SELECT X.MemberNo FROM Claims C, PayerInfo P, MemberNoXPayers X WHERE C.ClaimID = ? AND "
      "P.PayerInfoID = C.PayerID AND X.PayerID = P.PayerID AND X.MemberID = C.InsuredID",
      {claim_id});
  EXPECT_EQ(claims.Field("InsuredID"), member.Field(0));
  EXPECT_EQ(claims.Field("InsuredBirthDate").size(), 8u);
  EXPECT_TRUE(claims.Field("SameBillRendID") == "1" || claims.Field("SameBillRendID") == "0");

  // A claim with a referring provider finds its row, one without finds none; every
  // line is dated.
  for (auto all = connection.OpenRecordset("SELECT ClaimID, ReferringProviderID, SecondaryPayerID, "
                                           "PriPayerIDResp FROM Claims");
       !all.IsEOF(); all.MoveNext()) {
    const int id = std::stoi(all.Field("ClaimID"));
    const int referring_id = std::stoi(all.Field("ReferringProviderID"));
    auto referring = connection.OpenRecordset(kReferringProviderQuery, {referring_id},
                                              database::CursorType::kStatic);
    ASSERT_EQ(referring.RecordCount(), referring_id == 0 ? 0 : 1) << id;
    if (referring_id != 0) {
      EXPECT_FALSE(referring.Field("RefProvLastName").empty());
    }
    for (auto lines = connection.OpenRecordset(kLinesQuery, {id}); !lines.IsEOF();
         lines.MoveNext()) {
      const std::string date = lines.Field("ServiceDate");
      EXPECT_EQ(date.size(), 17u) << date;
      const std::string info = lines.Field("DMERCInfoID");
      if (info != "0") {
        long fields = 0;
        for (auto form = connection.OpenRecordset(kCertificateFormQuery, {KeyParameter(info)});
             !form.IsEOF(); form.MoveNext())
          ++fields;
        EXPECT_EQ(fields,
                  Count(connection, "SELECT COUNT(*) FROM DMERCFormsValues WHERE DMERCInfoID = ?",
                        {info}));
      }
    }
    if (all.Field("SecondaryPayerID") != "0") {
      auto other = connection.OpenRecordset(kOtherSubscriberQuery, {id});
      ASSERT_FALSE(other.IsEOF()) << id;
      EXPECT_FALSE(other.Field("PayerETIN").empty());
      if (all.Field("PriPayerIDResp") == "2") {
        auto date = connection.OpenRecordset(kAdjudicationDateQuery, {id});
        EXPECT_EQ(date.Field(0).size(), 8u);
      }
    }
  }
}

TEST(DemoData, TenThousandClaimsInOneTransaction) {
  TempFolder folder;
  const std::string path = folder.File("big.db");
  const DemoDataSummary summary = GenerateDemoDatabase(path, {1, 10000, 25});
  database::Connection connection(ConnectionStringFor(path));
  EXPECT_EQ(Count(connection, "SELECT COUNT(*) FROM Claims WHERE Status = 'S'"), 10000);
  EXPECT_EQ(Count(connection, "SELECT COUNT(*) FROM ClaimsDetails"), summary.lines);
  ExpectEveryClaimJoins(connection, summary);
}

TEST(DemoData, AnExistingFileIsNeverOverwritten) {
  TempFolder folder;
  const std::string path = folder.File("demo.db");
  GenerateDemoDatabase(path, {1, 5, 25});
  try {
    GenerateDemoDatabase(path, {2, 5, 25});
    FAIL() << "expected an error";
  } catch (const AutomationError& error) {
    EXPECT_NE(error.description().find("already exists"), std::string::npos);
  }
  database::Connection connection(ConnectionStringFor(path));
  EXPECT_EQ(Count(connection, "SELECT COUNT(*) FROM Claims"), 5);
}
