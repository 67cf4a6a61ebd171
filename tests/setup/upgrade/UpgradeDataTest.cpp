#include <gtest/gtest.h>

#include <algorithm>

#include "UpgradeFixture.h"
#include "demodata/DemoData.h"

using namespace upgrade_test;
using halcyra::platform::database::Connection;

namespace {

struct UpgradedData : ::testing::Test {
  TempFolder folder;
  std::string path = folder.File("claims.mdb");

  void SetUp() override { CreateOldDatabase(path); }

  void Upgrade() {
    const auto error = RunUpgrade(path);
    ASSERT_FALSE(error) << error->description();
  }

  std::vector<std::string> Rows(const std::string& sql) {
    std::vector<std::string> rows;
    for (const auto& row : RawDatabase(path).Query(sql)) rows.push_back(Join(row));
    return rows;
  }
};

// Every row of a query through the database layer, sorted, fields joined by "|".
std::vector<std::string> ViewRows(Connection& connection, const std::string& sql) {
  std::vector<std::string> rows;
  for (auto rs = connection.OpenRecordset(sql); !rs.IsEOF(); rs.MoveNext()) {
    std::string row;
    for (int i = 0; i < rs.FieldCount(); ++i) row += rs.FieldName(i) + "=" + rs.Field(i) + "|";
    rows.push_back(row);
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

}  // namespace

TEST_F(UpgradedData, AFacilityQualifierFollowsTheLengthOfItsPrimaryIdentifier) {
  // A database that has the facility identifiers but not their qualifier yet.
  RawDatabase(path).Execute("ALTER TABLE OutsideFacilities ADD COLUMN PrimaryID VARCHAR(80)");
  const std::pair<const char*, const char*> cases[] = {
      {"1234567890", "'XX'"}, {"123456789", "'24'"}, {"12345678901", "'24'"},
      {"", "'24'"},           {nullptr, "NULL"},
  };
  int id = 0;
  for (const auto& [primary, qualifier] : cases)
    RawDatabase(path).Execute(
        "INSERT INTO OutsideFacilities (OutsideFacilityID, PrimaryID) VALUES (" +
        std::to_string(++id) + ", " + (primary ? "'" + std::string(primary) + "'" : "NULL") + ")");
  Upgrade();
  id = 0;
  for (const auto& [primary, qualifier] : cases)
    EXPECT_EQ(Rows("SELECT PrimaryIDQual FROM OutsideFacilities WHERE OutsideFacilityID = " +
                   std::to_string(++id)),
              std::vector<std::string>{std::string(qualifier) + "|"})
        << (primary ? primary : "NULL");
}

TEST_F(UpgradedData, PlaceOfServiceRowsArePrioritisedAndCompletedOnce) {
  struct Case {
    const char* name;
    const char* existing;
    std::vector<std::string> expected;
  };
  const std::vector<std::string> all_new = {
      "'01'|'Pharmacy'|'0'|",
      "'03'|'School'|'0'|",
      "'04'|'Homeless Shelter'|'0'|",
      "'05'|'Indian Health Service Free-standing Facility'|'0'|",
      "'06'|'Indian Health Service Provider-based Facility'|'0'|",
      "'07'|'Tribal 638 Free-standing Facility'|'0'|",
      "'08'|'Tribal 638 Provider-based Facility'|'0'|",
      "'09'|'Prison-Correctional Facility'|'0'|",
      "'11'|'Office'|'-2'|",
      "'12'|'Home'|'-1'|",
      "'13'|'Assisted Living'|'0'|",
      "'14'|'Group Home'|'1'|",
      "'15'|'Mobile Unit'|'0'|",
      "'20'|'Urgent Care'|'2'|",
      "'21'|'Inpatient Hospital'|'3'|",
      "'22'|'Outpatient Hospital'|'4'|",
      "'49'|'Independent Clinic'|'0'|",
      "'57'|'Non-residential Substance Abuse Treatment Facility'|'0'|",
      "'99'|'Other'|'7'|",
  };
  const Case cases[] = {
      {"an old list",
       "('11', 'Office', 5), ('12', 'Home', 5), ('13', 'Assisted Living', 5), ('14', 'Group "
       "Home', 5), ('20', 'Urgent Care', 5), ('21', 'Inpatient Hospital', 5), ('22', "
       "'Outpatient Hospital', 5), ('99', 'Other', 7)",
       all_new},
      {"a list with 49 and 01 of its own",
       "('11', 'Office', 5), ('49', 'Clinic (own)', 3), ('01', 'Drugstore', 9)",
       {"'01'|'Drugstore'|'9'|", "'11'|'Office'|'-2'|", "'49'|'Clinic (own)'|'3'|"}},
      {"a list with 01 but no 49",
       "('01', 'Pharmacy', 0)",
       {"'01'|'Pharmacy'|'0'|", "'49'|'Independent Clinic'|'0'|"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawDatabase(path).Execute("DELETE FROM Codes_Facilities; INSERT INTO Codes_Facilities VALUES " +
                              std::string(c.existing));
    Upgrade();
    EXPECT_EQ(Rows("SELECT * FROM Codes_Facilities ORDER BY Code"), c.expected);
  }
}

TEST_F(UpgradedData, RecurringClaimsShowWithTheirLatestChildOrTheirParent) {
  Upgrade();
  RawDatabase(path).Execute(
      "INSERT INTO Members (MemberID, FirstName, LastName) VALUES (1, 'Ann', 'Lee'), (2, 'Bo', "
      "'Diaz');"
      "INSERT INTO PayerInfo (PayerInfoID, PlanID) VALUES (1, 'Plan A'), (2, 'Plan B');"
      "INSERT INTO Claims (ClaimID, ClaimNumber, PayerID, PatientID, ClaimTotal, CreationDate) "
      "VALUES (1, 'P-1', 1, 1, 100, '2026-01-01 00:00:00'), (2, 'C-2', 2, 2, 40, "
      "'2026-02-01 00:00:00'), (3, 'P-3', 1, 1, 75, '2026-03-01 00:00:00');"
      "INSERT INTO RecurringClaims (ClaimID, NextDate, NextClaim, BuyEquipment, Active) VALUES "
      "(1, NULL, 9, 0, 1), (3, '2020-01-01 00:00:00', 2, 0, 1);"
      "INSERT INTO RecurringClaimsChilds VALUES (1, 2, 1, '2026-02-02 00:00:00');");
  Connection connection("Data Source=" + path);
  EXPECT_EQ(ViewRows(connection,
                     "SELECT ParentClaimID, ChildClaimID, ParentClaimNumber, ChildClaimNumber, "
                     "NotifyBuyEquip, PatientName, PayerName, CreationDate, ClaimTotal FROM "
                     "ViewRecurrings"),
            (std::vector<std::string>{
                "ParentClaimID=1|ChildClaimID=2|ParentClaimNumber=P-1|ChildClaimNumber=C-2|"
                "NotifyBuyEquip=1|PatientName=Bo Diaz|PayerName=Plan B|CreationDate=2026-02-02 "
                "00:00:00|ClaimTotal=40|",
                "ParentClaimID=3|ChildClaimID=|ParentClaimNumber=P-3|ChildClaimNumber=|"
                "NotifyBuyEquip=0|PatientName=Ann Lee|PayerName=Plan A|CreationDate=2026-03-01 "
                "00:00:00|ClaimTotal=75|",
            }));
  auto overdue =
      connection.OpenRecordset("SELECT ParentClaimID, OverDue FROM ViewRecurrings ORDER BY 1");
  EXPECT_EQ(overdue.Field("OverDue"), "-1");  // no next date
  overdue.MoveNext();
  EXPECT_GT(std::stol(overdue.Field("OverDue")), 2000);  // days since 2020-01-01
}

TEST_F(UpgradedData, TheClaimReportQueryFillsTheFormFields) {
  Upgrade();
  RawDatabase(path).Execute(
      "INSERT INTO Members (MemberID, LastName, FirstName, MiddleName, AddressLine1, "
      "AddressLine2, City, State, ZipCode, BirthDate, Sex) VALUES "
      "(1, 'Doe', 'Jane', 'Q', '1 Main St', 'Apt 2', 'Springfield', 'IL', '62701', "
      "'1980-03-07 00:00:00', 'F'), (2, 'Doe', 'John', NULL, '1 Main St', NULL, 'Springfield', "
      "'IL', '62701', '1978-11-23 00:00:00', 'M'), (3, 'Roe', 'Max', '', NULL, NULL, NULL, NULL, "
      "NULL, '1970-01-02 00:00:00', 'M');"
      "INSERT INTO MemberNoXPayers (MemberID, PayerID, MemberNo, GroupNo) VALUES (1, 50, 'PAT-1', "
      "'GP-1'), (2, 50, 'INS-2', 'GRP-2'), (3, 60, 'SEC-3', 'GRP-3');"
      "INSERT INTO PayerInfo (PayerInfoID, PayerID, ProviderID, PlanID) VALUES (10, 50, 20, "
      "'Medicare B'), (11, 60, 20, 'Second Plan');"
      "INSERT INTO Entities (EntityID, AccountName, AddressLine1, City, State, Zip) VALUES (50, "
      "'Medicare', 'PO Box 1', 'Chicago', 'IL', '60601');"
      "INSERT INTO MasterProviders (ProviderID, FirstName, MiddleName, LastName, ETIN, EtinType, "
      "NPINumber, MedicareAssignment, AddressLine1, AddressLine2, City, State, ZipCode) VALUES "
      "(20, NULL, NULL, 'Payer Group', '111', '24', '1111111111', NULL, NULL, NULL, NULL, NULL, "
      "NULL), (21, 'Ada', NULL, 'King', '222', '24', '2020202020', 'A', '5 Oak', '', 'Peoria', "
      "'IL', '61602'), (22, 'Rob', NULL, 'Ng', ' 333 ', '34', ' 2222222222 ', NULL, NULL, NULL, "
      "NULL, NULL, NULL), (23, 'Otto', 'B', 'Ray', '444', '24', '4444444444', NULL, NULL, NULL, "
      "NULL, NULL, NULL);"
      "INSERT INTO OutsideFacilities (OutsideFacilityID, FacilityName, PrimaryID) VALUES (30, "
      "'Lab', '1234567890');"
      "INSERT INTO Claims (ClaimID, ClaimNumber, PatientID, InsuredID, SecondaryInsuredID, "
      "PayerID, SecondaryPayerID, BillingProviderID, RenderingProviderID, ReferringProviderID, "
      "OtherFacilityID, InsuredPatientRelation, FilingIndicator, ClaimTotal, AmountPaid, "
      "Facility, CondRelAutoAccident, CondRelEmployment, CondRelOtherAccident, "
      "CondRelAnotherParty, DateOfCurrent, DiagCode1, DiagCode5) VALUES (1, 'CLM-1', 1, 2, 3, 10, "
      "11, 21, 22, 0, 30, '01', 'MB', 150, 20, '11', 1, 0, 0, 1, '2026-02-03 00:00:00', '4011', "
      "'7231');"
      "INSERT INTO ClaimsDetails (ClaimID, LineID, ProcedureCode, ProcedureModifier1, "
      "ProcedureModifier2, Charges, DaysOrUnits, DiagnosisCodeID, DiagnosisCodeID2, "
      "ServiceDateFrom, ServiceDateTo, OutsideFacilityID, OrderingProviderID, FamilyPlan, "
      "Emergency, PlaceOfService) VALUES (1, 1, '99213', '25', '59', 100, 1, 1, 2, "
      "'2026-02-10 00:00:00', '2026-02-11 00:00:00', 0, 23, 0, 1, '11'), (1, 2, '80053', NULL, "
      "NULL, 50, 1, 3, NULL, '2026-02-05 00:00:00', '2026-02-05 00:00:00', 30, 0, 0, 0, '81');");
  Connection connection("Data Source=" + path);

  struct Expectation {
    const char* column;
    const char* line1;
    const char* line2;
  };
  const Expectation expected[] = {
      {"InsurerTypeMB", "X", "X"},
      {"InsurerTypeOther", "", ""},
      {"InsuredID", "PAT-1", "PAT-1"},
      {"PatientName", "Doe, Jane, Q", "Doe, Jane, Q"},
      {"PatientBirthDay", "07", "07"},
      {"PatientBirthMonth", "03", "03"},
      {"PatientBirthYear", "1980", "1980"},
      {"PatientSexM", "", ""},
      {"PatientSexF", "X", "X"},
      {"InsuredName", "Doe, John", "Doe, John"},
      {"PatientAddress", "1 Main St Apt 2", "1 Main St Apt 2"},
      {"InsuredAddress", "1 Main St", "1 Main St"},
      {"InsuredPatientRelation01", "X", "X"},
      {"InsuredPatientRelationOther", "", ""},
      {"CondRelAutoAccident", "X", "X"},
      {"CondRelAutoAccidentNo", "", ""},
      {"CondRelEmploymentNo", "X", "X"},
      {"CondRelOtherAccident", "X", "X"},
      {"InsuredGroupNumber", "GRP-2", "GRP-2"},
      {"PlanID", "Medicare B", "Medicare B"},
      {"ClaimDate", "2026-02-05 00:00:00", "2026-02-05 00:00:00"},
      {"DateOfCurrentMonth", "02", "02"},
      {"RefProviderETIN", "444", "444"},
      {"RefProviderName", "Otto B Ray", "Otto B Ray"},
      {"RefProviderNPI", "4444444444", "4444444444"},
      {"OutSideLabYes", "X", "X"},
      {"OutSideLabCharges", "50", "50"},
      {"DiagCode1", "4011", "4011"},
      {"DiagCode5", "5.| 7231", "5.| 7231"},
      {"DiagCode6", "", ""},
      {"RenderingProviderEtin", "222", "222"},
      {"RenderingProviderEtinType24", "X", "X"},
      {"PatientAccountNumber", "CLM-1", "CLM-1"},
      {"AcceptAssignmentYes", "X", "X"},
      {"BalanceDue", "130", "130"},
      {"RenderingFacilityAddress", "5 Oak, , Peoria, IL, 61602", "5 Oak, , Peoria, IL, 61602"},
      {"BillingProviderETIN", "", ""},
      {"BillingProviderName", "Ada King", "Ada King"},
      {"BillingProvAddress", "5 Oak, Peoria, IL, 61602", "5 Oak, Peoria, IL, 61602"},
      {"BillingProviderNPI", "1111111111", "1111111111"},
      {"ServiceDateFromDay", "10", "05"},
      {"ServiceDateFromYear", "26", "26"},
      {"ServiceDateToDay", "11", "05"},
      {"PlaceOfService", "11", "81"},
      {"ProcedureModifiers", "25  59", ""},
      {"DiagnosisCodeID", "12", "3"},
      {"Charges", "100", "50"},
      {"Emergency", "X", ""},
      {"FamilyPlan", "", ""},
      {"OtherPlanYes", "X", "X"},
      {"OtherPlanID", "Second Plan", "Second Plan"},
      {"OtherInsuredName", "Roe, Max", "Roe, Max"},
      {"OtherInsuredGroupNumber", "GRP-3", "GRP-3"},
      {"OtherInsuredBirthYear", "1970", "1970"},
      {"OtherInsuredSexM", "X", "X"},
      {"ItemOrdProviderNPI", "2222222222", "2222222222"},
      {"ItemOrdProviderETIN", "", ""},
      {"RenderingFacilityNPI", "1234567890", "1234567890"},
      {"RenderingFacilityID", "", ""},
      {"PayerAddress", "Medicare\r\nPO Box 1\r\nChicago, IL, 60601",
       "Medicare\r\nPO Box 1\r\nChicago, IL, 60601"},
      {"LineID", "1", "2"},
  };
  auto rows = connection.OpenRecordset("SELECT * FROM ViewClaimReportsNPI");
  EXPECT_EQ(rows.FieldCount(), 120);
  EXPECT_EQ(rows.FieldName(0), "InsurerTypeMB");
  EXPECT_EQ(rows.FieldName(119), "PayerAddress");
  for (const char* Expectation::*line : {&Expectation::line1, &Expectation::line2}) {
    ASSERT_FALSE(rows.IsEOF());
    for (const auto& e : expected) EXPECT_EQ(rows.Field(e.column), e.*line) << e.column;
    rows.MoveNext();
  }
  EXPECT_TRUE(rows.IsEOF());

  // The other ways the form is filled in, one change at a time.
  struct Variant {
    const char* change;
    const char* column;
    const char* value;
  };
  const Variant variants[] = {
      {"UPDATE Claims SET ReferringProviderID = 21", "RefProviderName", "Ada King"},
      {"UPDATE Claims SET FilingIndicator = 'CI'", "InsurerTypeOther", "X"},
      {"UPDATE Claims SET FilingIndicator = 'CI'", "ItemOrdProviderETIN", "333"},
      {"UPDATE Claims SET FilingIndicator = 'CI'", "BillingProviderETIN", "111"},
      {"UPDATE Claims SET FilingIndicator = 'CI', OtherFacilityType = 'LI', OtherFacilityName = "
       "'North', OtherFacilityAddress = '4 Elm', OtherFacilityCity = 'Alton', OtherFacilityState "
       "= 'IL', OtherFacilityZipCode = '62002'",
       "RenderingFacilityAddress", "North, 4 Elm, Alton, IL, 62002"},
      {"UPDATE Claims SET InsuredPatientRelation = '18'", "InsuredID", "INS-2"},
      {"UPDATE Claims SET InsuredPatientRelation = '20'", "InsuredPatientRelationOther", "X"},
      {"UPDATE Claims SET SecondaryPayerID = 0", "OtherPlanNo", "X"},
      {"UPDATE OutsideFacilities SET PrimaryID = 'ABC123'", "RenderingFacilityID", "ABC123"},
      {"UPDATE OutsideFacilities SET PrimaryID = 'ABC123'", "RenderingFacilityNPI", ""},
      {"UPDATE OutsideFacilities SET SecondaryID = 'S9', SecondaryIDQual = 'G2'",
       "RenderingFacilityID", "G2, S9"},
      {"UPDATE ClaimsDetails SET OutsideFacilityID = 0", "OutSideLabNo", "X"},
      {"UPDATE Entities SET City = 'All'", "PayerAddress", "Medicare\r\nPO Box 1\r\n"},
  };
  for (const auto& v : variants) {
    connection.BeginTrans();
    connection.Execute(v.change);
    auto changed = connection.OpenRecordset("SELECT * FROM ViewClaimReportsNPI");
    EXPECT_EQ(changed.Field(v.column), v.value) << v.change;
    changed.Close();
    connection.RollbackTrans();
  }
}

TEST_F(UpgradedData, ViewsOfAnUpgradedDatabaseReadLikeThoseOfANewOne) {
  // The same rows in a new database and in an upgraded one.
  const std::string fresh = folder.File("fresh.mdb");
  halcyra::demodata::GenerateDemoDatabase(fresh, {3, 30, 10});
  RawDatabase(fresh).Execute(
      "INSERT INTO RecurringClaims (ClaimID, NextDate, NextClaim, BuyEquipment, Active) VALUES "
      "(1, NULL, 9, 0, 1), (4, '2026-01-01 00:00:00', 2, 1, 1);"
      "INSERT INTO RecurringClaimsChilds VALUES (1, 2, 1, '2026-02-02 00:00:00'), (1, 3, 2, "
      "NULL);");
  Upgrade();
  {
    RawDatabase upgraded(path);
    upgraded.Execute("ATTACH DATABASE '" + fresh + "' AS fresh");
    for (const auto& table : upgraded.Query(
             "SELECT name FROM fresh.sqlite_master WHERE type = 'table' AND name NOT LIKE "
             "'sqlite_%'")) {
      std::string columns;
      for (const auto& column :
           upgraded.Query("SELECT name FROM fresh.pragma_table_info('" + *table[0] + "')"))
        columns += (columns.empty() ? "\"" : ", \"") + *column[0] + "\"";
      upgraded.Execute("INSERT INTO main.\"" + *table[0] + "\" (" + columns + ") SELECT " +
                       columns + " FROM fresh.\"" + *table[0] + "\"");
    }
  }
  Connection upgraded("Data Source=" + path);
  Connection made_new("Data Source=" + fresh);
  for (const char* view : {"ViewClaimReportsNPI", "ViewRecurrings", "ViewRecurringsStep7"}) {
    const std::string sql = std::string("SELECT * FROM ") + view;
    const auto rows = ViewRows(made_new, sql);
    EXPECT_GT(rows.size(), 1u) << view;
    EXPECT_EQ(ViewRows(upgraded, sql), rows) << view;
  }
}
