#include <gtest/gtest.h>

#include <filesystem>

#include "ScopedEnv.h"
#include "UpgradeFixture.h"
#include "demodata/DemoData.h"
#include "platform/database/Transaction.h"

using namespace upgrade_test;
using halcyra::platform::AutomationError;
using halcyra::platform::database::Connection;
using halcyra::setup::upgrade::DatabaseUpgrade;

namespace {

struct SchemaUpgrade : ::testing::Test {
  TempFolder folder;
  std::string path = folder.File("claims.mdb");

  void SetUp() override { CreateOldDatabase(path); }

  bool HasColumn(const std::string& table, const std::string& column) {
    return !RawDatabase(path)
                .Query("SELECT 1 FROM pragma_table_info('" + table + "') WHERE name = '" + column +
                       "'")
                .empty();
  }
  bool HasObject(const std::string& name) {
    return !RawDatabase(path)
                .Query("SELECT 1 FROM sqlite_master WHERE name = '" + name + "'")
                .empty();
  }

  // Rows in the tables whose columns the upgrade adds to or changes.
  void AddOldRows() {
    Connection db("Data Source=" + path);
    db.ExecuteScript(
        "INSERT INTO Claims (ClaimID, Status, BatchID, ClaimNumber, ClaimTotal) VALUES "
        "(1, 'S', 1, 'C-1', 125.5), (2, 'W', 1, 'O''Neil', 80);"
        "INSERT INTO ClaimsDetails (ClaimID, LineID, ProcedureCode, Charges, Rate, "
        "CMNTestResult) VALUES (1, 1, '99213', 100, 12.3456, 'ABCDE'), (1, 2, 'E0431', 25.5, "
        "NULL, NULL), (2, 1, '99214', 80, 80, '12');"
        "INSERT INTO ProcedureRates VALUES ('99213', 3, 10.12345678, 20.5), ('E0431', NULL, "
        "NULL, 7);"
        "INSERT INTO EligBenefitsTemp VALUES ('coverage text'), (NULL);"
        "INSERT INTO MemberNoXPayers VALUES (1, 3, 'M-1', 'G-1'), (2, 3, NULL, NULL);"
        "INSERT INTO MasterProviders (ProviderID, Name, ETIN) VALUES (1, 'Clinic', '123');"
        "INSERT INTO OutsideFacilities (OutsideFacilityID, FacilityName) VALUES (1, 'Lab');"
        "INSERT INTO Codes_Facilities VALUES ('11', 'Office', 9), ('99', 'Other', 5);");
  }

  // The rows of every table, in the columns the old schema has.
  std::map<std::string, std::vector<std::string>> OldColumnRows(
      const std::vector<std::string>& tables) {
    RawDatabase db(path);
    std::map<std::string, std::vector<std::string>> rows;
    for (const auto& table : tables) {
      std::string columns;
      for (const auto& column : old_columns[table])
        columns += (columns.empty() ? "" : ", ") + column;
      for (const auto& row : db.Query("SELECT " + columns + " FROM " + table + " ORDER BY rowid"))
        rows[table].push_back(Join(row));
    }
    return rows;
  }

  std::vector<std::string> OldTables() {
    std::vector<std::string> tables;
    RawDatabase db(path);
    for (const auto& row : db.Query("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                    "name NOT LIKE 'sqlite_%'")) {
      tables.push_back(*row[0]);
      for (const auto& column : db.Query("SELECT name FROM pragma_table_info('" + *row[0] + "')"))
        old_columns[*row[0]].push_back(*column[0]);
    }
    return tables;
  }

  std::map<std::string, std::vector<std::string>> old_columns;
};

}  // namespace

TEST_F(SchemaUpgrade, TheOldSchemaBecomesExactlyTheCurrentOne) {
  const auto old = SchemaOf(path);
  const auto error = RunUpgrade(path);
  ASSERT_FALSE(error) << error->description();
  const std::string fresh = folder.File("fresh.mdb");
  halcyra::demodata::CreateClaimsDatabase(fresh);

  const auto upgraded = SchemaOf(path);
  const auto current = SchemaOf(fresh);
  std::vector<std::string> upgraded_names, current_names;
  for (const auto& [name, description] : upgraded) upgraded_names.push_back(name);
  for (const auto& [name, description] : current) current_names.push_back(name);
  EXPECT_EQ(upgraded_names, current_names);
  for (const auto& [name, description] : current) {
    const auto found = upgraded.find(name);
    if (found != upgraded.end()) {
      EXPECT_EQ(found->second, description) << name;
    }
  }
  // The fixture is not the current schema already.
  EXPECT_NE(old, current);
}

TEST_F(SchemaUpgrade, EveryRowSurvivesWithTheNewColumnsFilledIn) {
  AddOldRows();
  auto tables = OldTables();
  // The place-of-service rows are the upgrade's to change (below).
  std::erase(tables, "Codes_Facilities");
  const auto before = OldColumnRows(tables);
  ASSERT_FALSE(RunUpgrade(path));
  EXPECT_EQ(OldColumnRows(tables), before);

  // Existing rows get the values the new columns stand for.
  RawDatabase db(path);
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"SELECT ClaimID, PriPayerIDResp, SecPayerIDResp, TerPayerIDResp, PayMethod, "
       "FilingIndicatorSec FROM Claims ORDER BY ClaimID",
       {"'1'|'1'|'2'|'3'|'0'|NULL|", "'2'|'1'|'2'|'3'|'0'|NULL|"}},
      {"SELECT DMERCEquipSide, COBPaidAmt, typeof(Rate) FROM ClaimsDetails ORDER BY rowid",
       {"'0'|NULL|'real'|", "'0'|NULL|'null'|", "'0'|NULL|'integer'|"}},
      {"SELECT OutsideFacilityType, PrimaryID, PrimaryIDQual FROM OutsideFacilities",
       {"'0'|NULL|NULL|"}},
      {"SELECT Code, Priority FROM Codes_Facilities WHERE Code IN ('11', '99') ORDER BY Code",
       {"'11'|'-2'|", "'99'|'5'|"}},
  };
  for (const auto& [sql, expected] : cases) {
    std::vector<std::string> rows;
    for (const auto& row : db.Query(sql)) rows.push_back(Join(row));
    EXPECT_EQ(rows, expected) << sql;
  }
}

TEST_F(SchemaUpgrade, ASecondRunChangesNothing) {
  AddOldRows();
  const std::string forms = std::string(HALCYRA_DATA_DIR) + "/MedoraDMERCForms.xml";
  ASSERT_FALSE(RunUpgrade(path, forms));
  const std::string once = Dump(path);
  ASSERT_FALSE(RunUpgrade(path, forms));
  EXPECT_EQ(Dump(path), once);
}

TEST_F(SchemaUpgrade, ACurrentDatabaseKeepsItsSchemaAndRows) {
  // A database the current tools made: only the place-of-service rows it lacks come in.
  const std::string current = folder.File("current.mdb");
  halcyra::demodata::GenerateDemoDatabase(current, {7, 12, 6});
  const auto schema = SchemaOf(current);
  RawDatabase(current).Execute(
      "DELETE FROM Codes_Facilities; INSERT INTO Codes_Facilities VALUES ('11', 'Office', -2), "
      "('49', 'Independent Clinic', 0), ('01', 'Pharmacy', 0); INSERT INTO Codes_ICD10 VALUES "
      "('J45909', 'Asthma'), ('S52501A', 'Fracture of radius')");
  const std::string before = Dump(current, true);
  ASSERT_FALSE(RunUpgrade(current));
  EXPECT_EQ(SchemaOf(current), schema);
  EXPECT_EQ(Dump(current, true), before);
}

TEST_F(SchemaUpgrade, AFailingStepKeepsItsErrorSkipsTheRestAndIsUndoneWhole) {
  // A column of step 5 left by an earlier tool: the step's second statement fails.
  RawDatabase(path).Execute("ALTER TABLE Claims ADD COLUMN SecPayerIDResp INT");
  AddOldRows();
  const auto claims_definition =
      RawDatabase(path).Query("SELECT sql FROM sqlite_master WHERE name = 'Claims'");

  DatabaseUpgrade upgrade;
  upgrade.OpenDatabase("Data Source=" + path, "");
  upgrade.UpgradeSchema();
  ASSERT_TRUE(upgrade.ErrorPending());
  const AutomationError& error = *upgrade.PendingError();
  EXPECT_NE(error.description().find("duplicate column name: SecPayerIDResp"), std::string::npos)
      << error.description();
  EXPECT_NE(error.description().find(", line: 5"), std::string::npos) << error.description();
  EXPECT_NE(error.source().find("->UpgradeSchema"), std::string::npos) << error.source();
  // A later call changes nothing while the error is pending.
  upgrade.UpgradeSchema();
  upgrade.Close();

  // Steps 1 to 4 are done, step 5 is undone whole, nothing after it ran.
  EXPECT_TRUE(HasColumn("MemberNoXPayers", "GroupName"));
  EXPECT_TRUE(HasColumn("MemberNoXPayers", "InsuranceTypeCode"));
  EXPECT_EQ(RawDatabase(path).ColumnMetadata("ProcedureRates", "PriceQvl"),
            "DECIMAL(18, 8) collate BINARY");
  EXPECT_EQ(RawDatabase(path).Query("SELECT sql FROM sqlite_master WHERE name = 'Claims'"),
            claims_definition);
  EXPECT_FALSE(HasColumn("Claims", "PriPayerIDResp"));
  EXPECT_FALSE(HasColumn("Claims", "FilingIndicatorSec"));
  EXPECT_FALSE(HasColumn("ClaimsDetails", "COBOTAFAmt"));
  EXPECT_FALSE(HasObject("RecurringClaims"));
  EXPECT_FALSE(HasObject("ViewRecurrings"));
  EXPECT_EQ(RawDatabase(path).Query("SELECT COUNT(*) FROM Codes_Facilities")[0][0], "2");
  EXPECT_EQ(RawDatabase(path).Query("SELECT COUNT(*) FROM Claims")[0][0], "2");
}

TEST_F(SchemaUpgrade, ADatabaseLockedByAnotherProgramIsReportedAndLeftAlone) {
  AddOldRows();
  const std::string before = Dump(path);
  {
    Connection other("Data Source=" + path);
    halcyra::platform::database::Transaction lock(other);
    DatabaseUpgrade upgrade;
    upgrade.OpenDatabase("Data Source=" + path + ";Busy Timeout=0", "");
    upgrade.UpgradeSchema();
    ASSERT_TRUE(upgrade.ErrorPending());
    const std::string& description = upgrade.PendingError()->description();
    EXPECT_NE(description.find("locked by another user or process"), std::string::npos)
        << description;
    EXPECT_NE(description.find(", line: 1"), std::string::npos) << description;
  }
  EXPECT_EQ(Dump(path), before);
}

TEST_F(SchemaUpgrade, AMissingDatabaseIsAnErrorAndNoneIsCreated) {
  const std::string missing = folder.File("nowhere/claims.mdb");
  const std::string missing_file = folder.File("gone.mdb");
  for (const auto& file : {missing, missing_file}) {
    DatabaseUpgrade upgrade;
    upgrade.OpenDatabase("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file, "");
    upgrade.UpgradeSchema();
    upgrade.CreateStoredQuery();
    ASSERT_TRUE(upgrade.ErrorPending());
    EXPECT_NE(upgrade.PendingError()->description().find("Could not find file"), std::string::npos);
    EXPECT_NE(upgrade.PendingError()->source().find("->OpenDatabase"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(file));
  }
}

TEST_F(SchemaUpgrade, TheFirstErrorStaysAndStopsTheSchemaSteps) {
  DatabaseUpgrade upgrade;
  upgrade.SetPendingError(AutomationError(5, "Setup", "copy failed"));
  upgrade.OpenDatabase("Data Source=" + folder.File("gone.mdb"), "");
  upgrade.OpenDatabase("Data Source=" + path, "");
  upgrade.UpgradeSchema();
  upgrade.SetPendingError(AutomationError(6, "Setup", "later"));
  ASSERT_TRUE(upgrade.ErrorPending());
  EXPECT_EQ(upgrade.PendingError()->number(), 5);
  EXPECT_EQ(upgrade.PendingError()->description(), "copy failed");
  upgrade.Close();
  EXPECT_FALSE(HasColumn("MemberNoXPayers", "GroupName"));

  // Schema steps without an open database are an error of their own.
  DatabaseUpgrade unopened;
  unopened.UpgradeSchema();
  ASSERT_TRUE(unopened.ErrorPending());
  EXPECT_EQ(unopened.PendingError()->description(), "The claims database is not open");
}

TEST_F(SchemaUpgrade, AVirtualStoreSettingsFileTakesTheDatabaseFromTheSameStore) {
  TempFolder local;
  ScopedEnv app_data("LocalAppData", local.path());
  const std::string mirrored = local.path() + "/VirtualStore" + path;
  std::filesystem::create_directories(std::filesystem::path(mirrored).parent_path());
  const std::string store_settings = local.path() + "/VirtualStore/opt/halcyra/Settings.tws";

  struct Case {
    std::string settings;
    bool mirrored_copy;
    bool upgrades_mirrored;
  };
  const Case cases[] = {
      {store_settings, true, true},
      {"/opt/halcyra/Settings.tws", true, false},
      {store_settings, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings + (c.mirrored_copy ? " with a copy" : " without a copy"));
    for (const auto& file : {path, mirrored})
      for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix);
    CreateOldDatabase(path);
    if (c.mirrored_copy) CreateOldDatabase(mirrored);
    DatabaseUpgrade upgrade;
    upgrade.OpenDatabase("Data Source=" + path + ";Busy Timeout=1000", c.settings);
    upgrade.UpgradeSchema();
    ASSERT_FALSE(upgrade.ErrorPending()) << upgrade.PendingError()->description();
    upgrade.Close();
    EXPECT_EQ(HasColumn("Claims", "PayMethod"), !c.upgrades_mirrored);
    if (c.mirrored_copy) {
      EXPECT_EQ(!RawDatabase(mirrored)
                     .Query("SELECT 1 FROM pragma_table_info('Claims') WHERE name = 'PayMethod'")
                     .empty(),
                c.upgrades_mirrored);
    }
  }
}

TEST_F(SchemaUpgrade, AReportQueryThatCannotBeReplacedStaysAsItWasAndIsNoError) {
  ASSERT_FALSE(RunUpgrade(path));
  RawDatabase(path).Execute(
      "DROP VIEW ViewClaimReportsNPI; CREATE VIEW ViewClaimReportsNPI AS SELECT 1 AS Old");
  const auto definition = [&] {
    return RawDatabase(path)
        .Query(
            "SELECT sql FROM sqlite_master WHERE name = "
            "'ViewClaimReportsNPI'")[0][0]
        .value_or("");
  };
  DatabaseUpgrade upgrade;
  upgrade.OpenDatabase("Data Source=" + path + ";Busy Timeout=0", "");
  {
    Connection other("Data Source=" + path);
    halcyra::platform::database::Transaction lock(other);
    upgrade.CreateStoredQuery();
  }
  EXPECT_FALSE(upgrade.ErrorPending());
  EXPECT_EQ(definition(), "CREATE VIEW ViewClaimReportsNPI AS SELECT 1 AS Old");
  upgrade.CreateStoredQuery();
  EXPECT_FALSE(upgrade.ErrorPending());
  EXPECT_NE(definition().find("AS PayerAddress"), std::string::npos);
}
