#include "x12utils/ProfileSettings.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "InstallationHome.h"
#include "demodata/ClaimsSchema.h"
#include "platform/database/Connection.h"
#include "settings/SettingKeys.h"

using namespace halcyra::platform;
using namespace halcyra::demodata;
using namespace halcyra::settings;
using namespace halcyra::x12utils;

namespace {

// A settings file in a fresh installation folder and an empty claims database.
struct ProfileSettingsFixture : ::testing::Test {
  InstallationHome home;
  ScopedEnv app_data_env{"LocalAppData", home.path()};
  std::string database = home.File("claims.db");

  void SetUp() override {
    CreateClaimsDatabase(database);
    ReleaseSettingsFile();
    EnsureSettingsFile();
  }
  void TearDown() override { ReleaseSettingsFile(); }

  // A fresh installation for one case of a table, with an empty claims database; the
  // settings object of the one before is released.
  struct CaseInstallation {
    InstallationHome home;
    std::string database = home.File("claims.db");

    CaseInstallation() {
      ReleaseSettingsFile();
      CreateClaimsDatabase(database);
    }
  };

  void Set(const std::string& key, const std::string& value) {
    SettingsFile()->SetTWSetting(key, value);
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
    database::Connection connection(ConnectionStringFor(database));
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
    const CaseInstallation installation;
    {
      database::Connection connection(ConnectionStringFor(installation.database));
      int id = 1;
      for (const auto& number : c.used)
        connection.Execute(
            "INSERT INTO Claims (ClaimID, Status, BatchID, InterchangeControlNumber) VALUES (?, "
            "'W', 1, ?)",
            {id++, number});
    }
    EnsureSettingsFile();
    Set("ConnectionString", c.with_database
                                ? ConnectionStringFor(installation.database)
                                : ConnectionStringFor(installation.home.File("gone.db")));
    if (c.counter) Set("InterchageControlNoIndex", *c.counter);

    EXPECT_EQ(InterchageControlNoIndex(c.increment), c.returned);
    if (!c.increment) {
      EXPECT_EQ(InterchageControlNoIndex(false), c.returned);
    }
    EXPECT_EQ(Stored("InterchageControlNoIndex"), c.stored);
    ReleaseSettingsFile();
  }
}

TEST_F(ProfileSettingsFixture, SuccessiveInterchangesTakeSuccessiveNumbers) {
  Set("ConnectionString", ConnectionStringFor(database));
  EXPECT_EQ(InterchageControlNoIndex(true), "000000001");
  EXPECT_EQ(InterchageControlNoIndex(true), "000000002");
  // Another installation's claims took numbers up to 9: the counter jumps past them.
  AddClaimWithControlNumber(1, "000000003");
  AddClaimWithControlNumber(2, "000000009");
  EXPECT_EQ(InterchageControlNoIndex(true), "000000010");
  EXPECT_EQ(InterchageControlNoIndex(true), "000000011");
}

// Two transmissions of one process take numbers at the same moment: the read, check
// and advance of one never interleaves with the other's.
TEST_F(ProfileSettingsFixture, TwoThreadsNeverTakeTheSameNumber) {
  Set("ConnectionString", ConnectionStringFor(database));
  constexpr int kEach = 25;
  std::vector<std::string> taken[2];
  {
    std::jthread first([&] {
      for (int i = 0; i < kEach; ++i) taken[0].push_back(InterchageControlNoIndex(true));
    });
    std::jthread second([&] {
      for (int i = 0; i < kEach; ++i) {
        taken[1].push_back(InterchageControlNoIndex(true));
        // Reads of other keys go on meanwhile.
        EXPECT_EQ(ConnectionString(), ConnectionStringFor(database));
      }
    });
  }
  std::set<std::string> distinct(taken[0].begin(), taken[0].end());
  distinct.insert(taken[1].begin(), taken[1].end());
  EXPECT_EQ(distinct.size(), 2u * kEach);
  EXPECT_EQ(*distinct.begin(), "000000001");
  EXPECT_EQ(*distinct.rbegin(), "000000050");
  EXPECT_EQ(Stored("InterchageControlNoIndex"), "51");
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
      {"the newest queued document naming no interchange passed over", "3",
       "INSERT INTO Outbox (DocID, Body) VALUES (1, '<DATA><ISA ISA13=\"000000025\" /></DATA>');"
       "INSERT INTO Outbox (DocID, Body) VALUES (1, '<DATA>no interchange</DATA>')",
       "000000026"},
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
    const CaseInstallation installation;
    database::Connection(ConnectionStringFor(installation.database)).ExecuteScript(c.rows);
    EnsureSettingsFile();
    Set("ConnectionString", ConnectionStringFor(installation.database));
    if (c.counter) Set("InterchageControlNoIndex", *c.counter);

    EXPECT_EQ(InterchageControlNoIndex(false), c.returned);
    EXPECT_EQ(InterchageControlNoIndex(true), c.returned);
    EXPECT_EQ(Stored("InterchageControlNoIndex"), std::to_string(std::stol(c.returned) + 1));
    ReleaseSettingsFile();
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
      SettingsFile()->DelTWSetting("DocProcAttempts");
    EXPECT_EQ(DocProcAttempts(), c.returned) << c.value.value_or("(missing)");
    EXPECT_EQ(Stored("DocProcAttempts"), c.stored) << c.value.value_or("(missing)");
  }
}

TEST_F(ProfileSettingsFixture, CHIdentifierAndQualifierDefaults) {
  Set("ConnectionString", ConnectionStringFor(database));
  EXPECT_EQ(CHIdentifier(), kDefaultCHIdentifier);
  EXPECT_EQ(Stored("CHIdentifier"), kDefaultCHIdentifier);

  // No entity with that identifier: an empty qualifier is stored and returned.
  EXPECT_EQ(CHIdentifierQual(), "");
  EXPECT_EQ(Stored("CHIdentifierQual"), "");

  // With the clearinghouse's entity row, its IdentifierType is taken.
  SettingsFile()->DelTWSetting("CHIdentifierQual");
  Set("CHIdentifier", "CH'0042");
  {
    database::Connection connection(ConnectionStringFor(database));
    connection.Execute(
        "INSERT INTO Entities (EntityID, IdentifierCode, ETIN, IdentifierType) VALUES (2, 'C', "
        "?, '30')",
        {"CH'0042"});
  }
  EXPECT_EQ(CHIdentifierQual(), "30");
  EXPECT_EQ(Stored("CHIdentifierQual"), "30");
  // A stored qualifier is read as it is.
  Set("CHIdentifierQual", "ZZ");
  EXPECT_EQ(CHIdentifierQual(), "ZZ");
}

TEST_F(ProfileSettingsFixture, PlainReadsFailOnAMissingKey) {
  using Reader = std::string (*)();
  const std::pair<const char*, Reader> readers[] = {
      {"ConnectionString", ConnectionString},
      {"DefaultIdentifier", DefaultIdentifier},
      {"DefaultIdentifierType", DefaultIdentifierType},
      {"DefaultApplicationID", DefaultApplicationID},
      {"sPassword", sPassword},
  };
  for (const auto& [key, read] : readers) {
    try {
      read();
      ADD_FAILURE() << key;
    } catch (const AutomationError& error) {
      EXPECT_EQ(error.number(), kSettingNotFound) << key;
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
  EXPECT_EQ(DefaultIdentifier(), "OLD");  // read once, at the first operation
  ReleaseSettingsFile();
  try {
    DefaultIdentifier();
    ADD_FAILURE() << "no object after release";
  } catch (const AutomationError& error) {
    EXPECT_EQ(error.number(), kObjectNotSet);
  }
  EnsureSettingsFile();
  EXPECT_EQ(DefaultIdentifier(), "NEW");
}

// The guide an interchange follows: a missing setting is 4010 and is not written back;
// a value that names no guide stops the build rather than billing in the wrong one.
TEST_F(ProfileSettingsFixture, X12VersionNamesTheGuideOrStops) {
  EXPECT_EQ(X12VersionSetting(), "4010");
  EXPECT_FALSE(Stored(key::kX12Version).has_value());
  Set(key::kX12Version, "5010");
  EXPECT_EQ(X12VersionSetting(), "5010");
  Set(key::kX12Version, "6020");
  try {
    X12VersionSetting();
    FAIL() << "an unknown version was taken";
  } catch (const AutomationError& error) {
    EXPECT_NE(std::string(error.what()).find("'6020'"), std::string::npos) << error.what();
  }
}
