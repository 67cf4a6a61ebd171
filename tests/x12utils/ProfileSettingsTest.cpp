#include "x12utils/ProfileSettings.h"

#include <gtest/gtest.h>

#include <optional>

#include "ScopedEnv.h"
#include "TempFolder.h"
#include "demodata/ClaimsSchema.h"
#include "platform/database/Connection.h"

using namespace halcyra;

namespace {

// A settings file in a fresh installation folder and an empty claims database.
struct ProfileSettingsFixture : ::testing::Test {
  TempFolder home;
  ScopedEnv home_env{"HALCYRA_HOME", home.path()};
  ScopedEnv app_data_env{"LocalAppData", home.path()};
  std::string database = home.File("claims.db");

  void SetUp() override {
    demodata::CreateClaimsDatabase(database);
    profile::ReleaseSettingsFile();
    profile::EnsureSettingsFile();
  }
  void TearDown() override { profile::ReleaseSettingsFile(); }

  void Set(const std::string& key, const std::string& value) {
    profile::SettingsFile().SetTWSetting(key, value);
  }
  // The stored value, read through a fresh object as another component would.
  std::optional<std::string> Stored(const std::string& key) {
    CTWSettFile file;
    try {
      return file.GetTWSetting(key);
    } catch (const AutomationError&) {
      return std::nullopt;
    }
  }
  void AddClaimWithControlNumber(int id, const std::string& number) {
    db::Connection connection(demodata::ConnectionStringFor(database));
    connection.Execute(
        "INSERT INTO Claims (ClaimID, Status, BatchID, InterchangeControlNumber) VALUES (?, 'W', "
        "1, ?)",
        {id, number});
  }
};

}  // namespace

TEST_F(ProfileSettingsFixture, ControlNumbers) {
  struct Case {
    const char* name;
    std::optional<std::string> counter;  // nullopt: no key
    std::vector<std::string> used;       // control numbers already on claims
    bool with_database;
    bool increment;
    std::string returned;
    std::optional<std::string> stored;
  } cases[] = {
      {"no key, number free", std::nullopt, {}, true, true, "000000001", "2"},
      {"counter used, jumps past the highest",
       "5",
       {"000000005", "000000042", "000000017"},
       true,
       true,
       "000000043",
       "44"},
      {"counter free", "124", {"000000042"}, true, true, "000000124", "125"},
      {"without increment nothing is stored",
       "5",
       {"000000005", "000000042"},
       true,
       false,
       "000000043",
       "5"},
      {"without increment and no key", std::nullopt, {}, true, false, "000000001", std::nullopt},
      {"no database: the counter alone", "77", {}, false, true, "000000077", "78"},
      {"no database, no key", std::nullopt, {}, false, true, "000000001", "2"},
      {"counter beyond nine digits wraps", "1000000005", {}, true, true, "000000005", "6"},
      {"padded counter", "000000009", {}, true, true, "000000009", "10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    TempFolder case_home;
    ScopedEnv case_env{"HALCYRA_HOME", case_home.path()};
    const std::string case_database = case_home.File("claims.db");
    demodata::CreateClaimsDatabase(case_database);
    {
      db::Connection connection(demodata::ConnectionStringFor(case_database));
      int id = 1;
      for (const auto& number : c.used)
        connection.Execute(
            "INSERT INTO Claims (ClaimID, Status, BatchID, InterchangeControlNumber) VALUES (?, "
            "'W', 1, ?)",
            {id++, number});
    }
    profile::EnsureSettingsFile();
    Set("ConnectionString", c.with_database
                                ? demodata::ConnectionStringFor(case_database)
                                : demodata::ConnectionStringFor(case_home.File("gone.db")));
    if (c.counter) Set("InterchageControlNoIndex", *c.counter);

    EXPECT_EQ(profile::InterchageControlNoIndex(c.increment), c.returned);
    if (!c.increment) {
      EXPECT_EQ(profile::InterchageControlNoIndex(false), c.returned);
    }
    EXPECT_EQ(Stored("InterchageControlNoIndex"), c.stored);
    profile::ReleaseSettingsFile();
  }
}

TEST_F(ProfileSettingsFixture, SuccessiveInterchangesTakeSuccessiveNumbers) {
  Set("ConnectionString", demodata::ConnectionStringFor(database));
  EXPECT_EQ(profile::InterchageControlNoIndex(true), "000000001");
  EXPECT_EQ(profile::InterchageControlNoIndex(true), "000000002");
  // Another installation's claims took numbers up to 9: the counter jumps past them.
  AddClaimWithControlNumber(1, "000000003");
  AddClaimWithControlNumber(2, "000000009");
  EXPECT_EQ(profile::InterchageControlNoIndex(true), "000000010");
  EXPECT_EQ(profile::InterchageControlNoIndex(true), "000000011");
}

TEST_F(ProfileSettingsFixture, NumbersRisePastEveryNumberTheDatabaseHasSeen) {
  // A restored, copied or lost settings file must not bring back a number that was
  // sent, even when no claim carries it any more (its batch was generated again).
  struct Case {
    const char* name;
    std::optional<std::string> counter;
    const char* rows;  // what the database holds
    std::string returned;
  } cases[] = {
      {"a batch row", "3",
       "INSERT INTO ClaimBatches (BatchID, Status, InterchangeControlNumber) VALUES (1, 'W', "
       "'000000007')",
       "000000008"},
      {"the newest queued interchange", "3",
       "INSERT INTO Outbox (DocID, Body) VALUES (1, '<DATA><ISA ISA13=\"000000030\" /></DATA>');"
       "INSERT INTO Outbox (DocID, Body) VALUES (1, '<DATA><ISA ISA13=\"000000020\" /></DATA>')",
       "000000021"},
      {"the newest sent interchange", "3",
       "INSERT INTO Message (DocID, IncMsg, Body) VALUES (1, 0, '<ISA ISA13=\"000000040\" />');"
       "INSERT INTO Message (DocID, IncMsg, Body) VALUES (1, 1, '<ISA ISA13=\"000000090\" />')",
       "000000041"},
      {"the settings file lost", std::nullopt,
       "INSERT INTO Claims (ClaimID, Status, BatchID, InterchangeControlNumber) VALUES (1, 'W', "
       "1, '000000012')",
       "000000013"},
      {"a counter above them all", "50",
       "INSERT INTO ClaimBatches (BatchID, Status, InterchangeControlNumber) VALUES (1, 'W', "
       "'000000049')",
       "000000050"},
      {"text that is no control number", "3",
       "INSERT INTO ClaimBatches (BatchID, Status, InterchangeControlNumber) VALUES (1, 'W', "
       "'ABC'), (2, 'W', '12345')",
       "000000003"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    TempFolder case_home;
    ScopedEnv case_env{"HALCYRA_HOME", case_home.path()};
    const std::string case_database = case_home.File("claims.db");
    demodata::CreateClaimsDatabase(case_database);
    db::Connection(demodata::ConnectionStringFor(case_database)).ExecuteScript(c.rows);
    profile::EnsureSettingsFile();
    Set("ConnectionString", demodata::ConnectionStringFor(case_database));
    if (c.counter) Set("InterchageControlNoIndex", *c.counter);

    EXPECT_EQ(profile::InterchageControlNoIndex(false), c.returned);
    EXPECT_EQ(profile::InterchageControlNoIndex(true), c.returned);
    EXPECT_EQ(Stored("InterchageControlNoIndex"), std::to_string(std::stol(c.returned) + 1));
    profile::ReleaseSettingsFile();
  }
}

TEST_F(ProfileSettingsFixture, DocProcAttemptsDefaultsToThree) {
  struct Case {
    std::optional<std::string> value;
    long returned;
    std::string stored;
  } cases[] = {
      {std::nullopt, 3, "3"}, {"abc", 3, "3"}, {"", 3, "3"}, {"7", 7, "7"}, {" 5 ", 5, " 5 "},
  };
  for (const auto& c : cases) {
    if (c.value)
      Set("DocProcAttempts", *c.value);
    else
      profile::SettingsFile().DelTWSetting("DocProcAttempts");
    EXPECT_EQ(profile::DocProcAttempts(), c.returned) << c.value.value_or("(missing)");
    EXPECT_EQ(Stored("DocProcAttempts"), c.stored) << c.value.value_or("(missing)");
  }
}

TEST_F(ProfileSettingsFixture, CHIdentifierAndQualifierDefaults) {
  Set("ConnectionString", demodata::ConnectionStringFor(database));
  EXPECT_EQ(profile::CHIdentifier(), profile::kDefaultCHIdentifier);
  EXPECT_EQ(Stored("CHIdentifier"), profile::kDefaultCHIdentifier);

  // No entity with that identifier: an empty qualifier is stored and returned.
  EXPECT_EQ(profile::CHIdentifierQual(), "");
  EXPECT_EQ(Stored("CHIdentifierQual"), "");

  // With the clearinghouse's entity row, its IdentifierType is taken.
  profile::SettingsFile().DelTWSetting("CHIdentifierQual");
  Set("CHIdentifier", "CH'0042");
  {
    db::Connection connection(demodata::ConnectionStringFor(database));
    connection.Execute(
        "INSERT INTO Entities (EntityID, IdentifierCode, ETIN, IdentifierType) VALUES (2, 'C', "
        "?, '30')",
        {"CH'0042"});
  }
  EXPECT_EQ(profile::CHIdentifierQual(), "30");
  EXPECT_EQ(Stored("CHIdentifierQual"), "30");
  // A stored qualifier is read as it is.
  Set("CHIdentifierQual", "ZZ");
  EXPECT_EQ(profile::CHIdentifierQual(), "ZZ");
}

TEST_F(ProfileSettingsFixture, PlainReadsFailOnAMissingKey) {
  using Reader = std::string (*)();
  const std::pair<const char*, Reader> readers[] = {
      {"ConnectionString", profile::ConnectionString},
      {"DefaultIdentifier", profile::DefaultIdentifier},
      {"DefaultIdentifierType", profile::DefaultIdentifierType},
      {"DefaultApplicationID", profile::DefaultApplicationID},
      {"sPassword", profile::sPassword},
  };
  for (const auto& [key, read] : readers) {
    try {
      read();
      ADD_FAILURE() << key;
    } catch (const AutomationError& error) {
      EXPECT_EQ(error.number(), CTWSettFile::kSettingNotFound) << key;
      EXPECT_EQ(error.description(), std::string("Setting not found: ") + key);
    }
    Set(key, std::string("value of ") + key);
    EXPECT_EQ(read(), std::string("value of ") + key);
  }
}

TEST_F(ProfileSettingsFixture, ReleaseMakesTheNextObjectReadTheFileAgain) {
  Set("DefaultIdentifier", "OLD");
  {
    CTWSettFile other;
    other.SetTWSetting("DefaultIdentifier", "NEW");
  }
  EXPECT_EQ(profile::DefaultIdentifier(), "OLD");  // read once, at the first operation
  profile::ReleaseSettingsFile();
  try {
    profile::DefaultIdentifier();
    ADD_FAILURE() << "no object after release";
  } catch (const AutomationError& error) {
    EXPECT_EQ(error.number(), platform_error::kObjectNotSet);
  }
  profile::EnsureSettingsFile();
  EXPECT_EQ(profile::DefaultIdentifier(), "NEW");
}
