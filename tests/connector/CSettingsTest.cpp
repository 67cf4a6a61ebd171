/*
 * Tests CSettings against a settings file in a temporary installation folder. Covered are the
 * defaults, how stored strings are converted, setters that write through at once, the key table,
 * version tracking, the server list and process protection. The fixture's Store writes keys
 * through a CTWSettFile of its own, and Stored reads one key back the same way. So each test seeds
 * the file before it builds a CSettings, and checks what was kept by building a second object. A
 * value that cannot be converted makes the constructor throw AutomationError.
 */
#include "connector/CSettings.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "InstallationHome.h"
#include "connector/mClteUtils.h"
#include "platform/FileIo.h"
#include "platform/OsServices.h"
#include "platform/ScrambledXml.h"

using namespace halcyra::connector;
using namespace halcyra::platform;
using namespace halcyra::settings;

namespace {

struct CSettingsFixture : ::testing::Test {
  InstallationHome home;

  // Each call opens a CTWSettFile of its own, so a CSettings built afterwards reads what was
  // stored and not some object shared with the test.
  void Store(std::initializer_list<std::pair<const char*, const char*>> values) {
    CTWSettFile file;
    for (auto [key, value] : values) file.SetTWSetting(key, value);
  }
  std::string Stored(const char* key) { return CTWSettFile().GetTWSetting(key); }
};

}  // namespace

// A settings file with nothing in it still yields fixed defaults: interval 5, interval qualifier
// 2, log size 500, entity type "P" and the default support site.
TEST_F(CSettingsFixture, DefaultsOfAnEmptySettingsFile) {
  CSettings settings;
  EXPECT_EQ(settings.ServerName(), "");
  EXPECT_FALSE(settings.SSL());
  EXPECT_EQ(settings.Interval(), 5);
  EXPECT_EQ(settings.IntervalQual(), 2);
  EXPECT_TRUE(settings.SaveLogOnExit());
  EXPECT_EQ(settings.LogSize(), 500);
  EXPECT_EQ(settings.EntityType(), "P");
  EXPECT_EQ(settings.ErrorReportFmt(), 0);
  EXPECT_EQ(settings.ClientAppName(), "HALCYRALINK");
  EXPECT_EQ(settings.SupportSite(), CSettings::kDefaultSupportSite);
}

// Booleans are read without regard to case ("True" and "true"). A stored zero for lInterval or
// lIntervalQual is not kept: each reads back as its default, 5 and 2.
TEST_F(CSettingsFixture, StoredValuesAndTheZeroIntervalRule) {
  Store({{"sServer", "ch.example"},
         {"bSSL", "True"},
         {"sUserName", "practice1"},
         {"sPassword", "Pw$12345"},
         {"sAccountName", "City Clinic"},
         {"bLAN", "true"},
         {"lInterval", "0"},
         {"lIntervalQual", "0"},
         {"bSaveLogOnExit", "False"},
         {"lLogSize", "900"},
         {"sEntityType", "B"},
         {"lErrRepFmt", "1"}});
  CSettings settings;
  EXPECT_EQ(settings.ServerName(), "ch.example");
  EXPECT_TRUE(settings.SSL());
  EXPECT_EQ(settings.UserName(), "practice1");
  EXPECT_EQ(settings.Password(), "Pw$12345");
  EXPECT_EQ(settings.AccountName(), "City Clinic");
  EXPECT_TRUE(settings.LAN());
  EXPECT_EQ(settings.Interval(), 5);
  EXPECT_EQ(settings.IntervalQual(), 2);
  EXPECT_FALSE(settings.SaveLogOnExit());
  EXPECT_EQ(settings.LogSize(), 900);
  EXPECT_EQ(settings.EntityType(), "B");
  EXPECT_EQ(settings.ErrorReportFmt(), 1);
}

// Stored is read right after SetSSL, while settings is still alive, so each setter must reach the
// file at once. A boolean is written as "True".
TEST_F(CSettingsFixture, WritesGoThroughAtOnce) {
  CSettings settings;
  settings.SetSSL(true);
  EXPECT_EQ(Stored("bSSL"), "True");
  settings.SetInterval(15);
  settings.SetIntervalQual(3);
  settings.SetServerName("127.0.0.1:8443");
  settings.SetPassword("secret");
  CSettings again;
  EXPECT_TRUE(again.SSL());
  EXPECT_EQ(again.Interval(), 15);
  EXPECT_EQ(again.IntervalQual(), 3);
  EXPECT_EQ(again.ServerName(), "127.0.0.1:8443");
  EXPECT_EQ(again.Password(), "secret");
}

// The constructor ends with kTypeMismatch for text that is not a decimal number or a boolean, and
// with kOverflow for a decimal number out of range. The description names the key at fault.
TEST_F(CSettingsFixture, UnconvertibleValuesEndTheCreation) {
  struct Case {
    const char* key;
    const char* value;
    std::int32_t error;
  } cases[] = {
      {"bSSL", "", kTypeMismatch},
      {"lInterval", "often", kTypeMismatch},
      {"lIntervalQual", "70000", kOverflow},
      {"lInterval", "99999999999", kOverflow},
      // Decimal digits only: no hexadecimal, exponent, fraction or bare sign.
      {"lInterval", "0x10", kTypeMismatch},
      {"lLogSize", "1e3", kTypeMismatch},
      {"lErrRepFmt", "1.0", kTypeMismatch},
      {"lLogSize", "-", kTypeMismatch},
      {"bLAN", "0x1", kTypeMismatch},
  };
  for (const auto& c : cases) {
    // Every case gets a fresh folder, so a bad value from an earlier case cannot be what makes
    // this one fail.
    InstallationHome folder;
    Store({{c.key, c.value}});
    try {
      CSettings settings;
      // Reached only if the constructor accepted the bad value, which counts as a failure.
      ADD_FAILURE() << c.key;
    } catch (const AutomationError& error) {
      EXPECT_EQ(error.number(), c.error) << c.key;
      EXPECT_NE(error.description().find(c.key), std::string::npos);
    }
  }
}

TEST_F(CSettingsFixture, DecimalNumbersWithSignAndBlanksAreRead) {
  // A hand-edited file may leave a tab or a line end around a value.
  Store({{"lInterval", " 15 "},
         {"lLogSize", "-1"},
         {"lIntervalQual", "+3"},
         {"bLAN", "1"},
         {"lErrRepFmt", "\t2\r\n"},
         {"bSSL", " true\n"}});
  // A sign is allowed ("-1" gives -1, "+3" gives 3), and "1" counts as true for a boolean key.
  CSettings settings;
  EXPECT_EQ(settings.Interval(), 15);
  EXPECT_EQ(settings.ErrorReportFmt(), 2);
  EXPECT_TRUE(settings.SSL());
  EXPECT_EQ(settings.LogSize(), -1);
  EXPECT_EQ(settings.IntervalQual(), 3);
  EXPECT_TRUE(settings.LAN());
}

TEST_F(CSettingsFixture, EveryPropertyHasItsOwnKeyAndRoundTrips) {
  // One table drives the keys: each property writes its own key, and a new object
  // reads back what was written.
  {
    // Kept in its own scope, so the writer is gone before the stored values are read back. The
    // checks below then see only what reached the file.
    CSettings settings;
    settings.SetServerName("s.example");
    settings.SetSSL(true);
    settings.SetUserName("u");
    settings.SetPassword("p");
    settings.SetLAN(true);
    settings.SetHangUp(true);
    settings.SetRunQvld(true);
    settings.SetCloseOnExit(true);
    settings.SetInterval(7);
    settings.SetIntervalQual(4);
    settings.SetSaveLogOnExit(false);
    settings.SetLogSize(123);
    settings.SetParseLoadFiles(true);
    settings.SetErrorReportFmt(1);
  }
  struct Case {
    CSettings::Setting setting;
    const char* key;
    const char* stored;
  } cases[] = {
      {CSettings::Setting::kServerName, "sServer", "s.example"},
      {CSettings::Setting::kSSL, "bSSL", "True"},
      {CSettings::Setting::kUserName, "sUserName", "u"},
      {CSettings::Setting::kPassword, "sPassword", "p"},
      {CSettings::Setting::kLAN, "bLAN", "True"},
      {CSettings::Setting::kHangUp, "bHangUp", "True"},
      {CSettings::Setting::kRunQvld, "bRunQvld", "True"},
      {CSettings::Setting::kCloseOnExit, "bCloseOnExit", "True"},
      {CSettings::Setting::kInterval, "lInterval", "7"},
      {CSettings::Setting::kIntervalQual, "lIntervalQual", "4"},
      {CSettings::Setting::kSaveLogOnExit, "bSaveLogOnExit", "False"},
      {CSettings::Setting::kLogSize, "lLogSize", "123"},
      {CSettings::Setting::kParseLoadFiles, "bParseLoadFiles", "True"},
      {CSettings::Setting::kErrorReportFmt, "lErrRepFmt", "1"},
  };
  for (const auto& c : cases) {
    // Key maps each Setting value to the key name written in the file, so a mismatch here would
    // mean a property reads or writes the wrong entry.
    EXPECT_STREQ(CSettings::Key(c.setting), c.key);
    EXPECT_EQ(Stored(c.key), c.stored) << c.key;
  }
  CSettings again;
  EXPECT_EQ(again.ServerName(), "s.example");
  EXPECT_TRUE(again.SSL() && again.LAN() && again.HangUp() && again.RunQvld() &&
              again.CloseOnExit() && again.ParseLoadFiles());
  EXPECT_EQ(again.Password(), "p");
  EXPECT_EQ(again.Interval(), 7);
  EXPECT_EQ(again.IntervalQual(), 4);
  EXPECT_FALSE(again.SaveLogOnExit());
  EXPECT_EQ(again.LogSize(), 123);
  EXPECT_EQ(again.ErrorReportFmt(), 1);
}

TEST_F(CSettingsFixture, AProcessThatLoadsThePasswordIsNotDumpable) {
  // In a child, so the test program itself stays as it was.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);  // as a fresh process starts
    bool before = ProcessSecretsProtected();
    CSettings settings;
    _exit(!before && ProcessSecretsProtected() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(CSettingsFixture, ComponentVersionIsWrittenBackAndChangesAreAcknowledged) {
  {
    // Building a CSettings writes the built component version into sVersion. VersionChanged stays
    // true until AcknowledgeVersionChange, and that acknowledgement survives into a new object. A
    // different stored version ("9.9.9") is reported as the component version and marks a change
    // again.
    CSettings settings;
    EXPECT_EQ(settings.ComponentVersion(), mClteUtils::BuiltComponentVersion());
    EXPECT_EQ(Stored("sVersion"), mClteUtils::BuiltComponentVersion());
    EXPECT_TRUE(settings.VersionChanged()) << "no previous version yet";
    settings.AcknowledgeVersionChange();
    EXPECT_FALSE(settings.VersionChanged());
  }
  EXPECT_FALSE(CSettings().VersionChanged());
  Store({{"sVersion", "9.9.9"}});
  CSettings upgraded;
  EXPECT_EQ(upgraded.ComponentVersion(), "9.9.9");
  EXPECT_TRUE(upgraded.VersionChanged());
}

// GetServers returns servers in the order they appear in the file (Backup before Main), not sorted
// by address. The file must have been saved with SaveScrambledXml: a plain XML file of the same
// shape makes it throw.
TEST_F(CSettingsFixture, ServersInFileOrder) {
  pugi::xml_document list;
  pugi::xml_node root = list.append_child("Servers");
  for (auto [address, name] : {std::pair{"b.example", "Backup"}, {"a.example", "Main"}}) {
    pugi::xml_node server = root.append_child("Server");
    server.append_attribute("Address").set_value(address);
    server.append_attribute("Name").set_value(name);
  }
  SaveScrambledXml(home.File("Servers.qvl"), list);
  ServerList expected = {{"b.example", "Backup"}, {"a.example", "Main"}};
  EXPECT_EQ(CSettings().GetServers(), expected);

  WriteFileBytes(home.File("Servers.qvl"), "<Servers/>");  // never scrambled
  EXPECT_THROW(CSettings().GetServers(), AutomationError);
}

// The object must be creatable from its ProgId string alone.
TEST(CSettingsRegistry, CreatableByProgId) {
  InstallationHome home;
  EXPECT_NE(CreateObjectAs<CSettings>("QvlClteEng.CSettings"), nullptr);
}
