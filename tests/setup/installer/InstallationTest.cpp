// The installer end to end: a service pack and an older installation, both laid out
// by `cmake --install` of this build, `setup --unattended` run over it as a separate
// process, with the installation's programs running, a pre-upgrade claims database
// and the simulated clearinghouse for the first synchronization.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "AccountSettings.h"
#include "InstallationHome.h"
#include "InstalledRoot.h"
#include "PracticeSimulator.h"
#include "RunningCopy.h"
#include "demodata/ClaimsSchema.h"
#include "settings/CTWSettFile.h"
#include "setup/installer/DeliverableFiles.h"
#include "setup/installer/InstallationSequence.h"

namespace {

namespace fs = std::filesystem;

// The fixed opening of the error report. The failure tests expect stderr to start with exactly
// this text, with the cause following it.
constexpr const char* kErrorStart =
    "Halcyra - Medora Professional: Error Installing Upgrade. Please contact \n"
    "Halcyra Support Service with the following information:\n";

// Runs SQL on a database file; returns false on an error.
bool Execute(const std::string& database, const std::string& sql, bool create = false) {
  sqlite3* db = nullptr;
  // Without create, an absent database file makes the open fail, so HasColumn reports false for a
  // removed database.
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
  bool done = sqlite3_open_v2(database.c_str(), &db, flags, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  // Closing happens even when the open failed, because sqlite3_open_v2 can return a handle on
  // error; closing a null handle does nothing.
  sqlite3_close(db);
  return done;
}

// Returns the table's row count, or -1 when the database cannot be opened read-only, the table is
// missing or the query yields no row.
long Count(const std::string& database, const std::string& table) {
  sqlite3* db = nullptr;
  sqlite3_stmt* statement = nullptr;
  long count = -1;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, ("SELECT COUNT(*) FROM " + table).c_str(), -1, &statement, nullptr) ==
          SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW)
    count = sqlite3_column_int(statement, 0);
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return count;
}

// Probes for a column by selecting it. A missing column, table or database makes the statement
// fail, so each of these gives false.
bool HasColumn(const std::string& database, const std::string& table, const std::string& column) {
  return Execute(database, "SELECT " + column + " FROM " + table + " LIMIT 1");
}

// Every file of a folder with its content.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), folder).string()] = ReadWholeFile(entry.path().string());
  return files;
}

// Collects the non-empty lines as a set, so registries compare without regard to line order or
// repeated lines.
std::set<std::string> Lines(const std::string& text) {
  std::set<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) lines.insert(line);
  return lines;
}

// The service pack is installed once for the whole suite, since `cmake --install` is slow, and it
// is shared unchanged. Each test builds its own root, home, simulator and database in SetUp.
class InstallationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pack_folder = std::make_unique<TempFolder>();
    // Mode 0755 on the temporary folders lets another user, such as the one RunSetup switches to,
    // reach the pack and root below them.
    fs::permissions(pack_folder->path(), fs::perms(0755));
    InstallBuildInto(Pack());
  }
  static void TearDownTestSuite() { pack_folder.reset(); }
  static std::string Pack() { return pack_folder->File("pack"); }

  void SetUp() override {
    fs::permissions(folder.path(), fs::perms(0755));
    InstallBuildInto(root);
    // An older installation: other programs and data, an older registration.
    fs::remove(root + "/lib/Servers.qvl");
    std::ofstream(root + "/lib/Servers.qvl") << "old server list";
    std::string registry = ReadWholeFile(root + "/lib/components.reg");
    std::string older;
    // Dropping every registry line that names the setup library makes the root look registered by
    // an older release, leaving a registration for the installer to add.
    for (const std::string& line : Lines(registry))
      if (line.find("libHalcyraSetup.so") == std::string::npos) older += line + "\n";
    std::ofstream(root + "/lib/components.reg", std::ios::trunc) << older;

    // The settings are seeded with values the migration is expected to change, so the tests can
    // see them reset afterwards.
    WriteAccountSettings(sim, {.lan = true});
    halcyra::settings::CTWSettFile file;
    file.SetTWSetting("ConnectionString", halcyra::demodata::ConnectionStringFor(database));
    file.SetTWSetting("LastBatchStatusUpd", "2026-11-30");
    file.SetTWSetting("UseSavedTBSett", "True");
    file.SetTWSetting("PrivateBrand", "0");
    file.SetTWSetting("sLastSyncDate", "2026-11-01");
    // The claims database starts from the schema before the upgrade. The check below proves the
    // upgrade's column is absent, so finding it later shows the installer added it.
    ASSERT_TRUE(Execute(
        database,
        ReadWholeFile(std::string(HALCYRA_SOURCE_DIR) + "/data/schema/claims-before-upgrade.sql"),
        true));
    ASSERT_FALSE(HasColumn(database, "ClaimsDetails", "DMERCEquipSide"));
  }

  // Every run points the installer at this test's home and the simulator's certificate, and clears
  // the install-root variable with a nullopt value. Entries from extra are appended after these.
  SetupRun RunInstaller(const EnvChanges& extra = {}, uid_t as_user = 0) {
    EnvChanges env{{"HALCYRA_HOME", home.path()},
                   {"HALCYRA_BROKER_CAFILE", sim.CertFile()},
                   {"HALCYRA_INSTALL_ROOT", std::nullopt}};
    env.insert(env.end(), extra.begin(), extra.end());
    return RunSetup(pack, root, env, as_user);
  }

  // Reads one setting from the home's settings file. The AutomationError raised for a missing
  // setting becomes the text "(none)", so expectations can compare plain strings.
  std::string Setting(const std::string& name) {
    try {
      return halcyra::settings::CTWSettFile().GetTWSetting(name);
    } catch (const halcyra::platform::AutomationError&) {
      return "(none)";
    }
  }

  // The installation's files are the service pack's.
  void ExpectNewComponents() {
    for (const auto& file : halcyra::setup::installer::DeliverableFiles())
      EXPECT_EQ(ReadWholeFile(root + "/" + file.path), ReadWholeFile(pack + "/" + file.path))
          << file.path;
    std::string expected = ReadWholeFile(pack + "/lib/components.reg");
    // The pack's registry names files under the pack folder. Replacing each occurrence of the pack
    // path with the root path gives what the root's registry should hold once the components are
    // registered there.
    for (std::string::size_type at = 0; (at = expected.find(pack, at)) != std::string::npos;)
      expected.replace(at, pack.size(), root);
    EXPECT_EQ(Lines(ReadWholeFile(root + "/lib/components.reg")), Lines(expected));
  }

  void ExpectNoKeptFilesLeft() {
    // A leftover .halcyra-old file or journal means a run did not clean up the files it kept or
    // replaced.
    for (const auto& entry : fs::recursive_directory_iterator(root))
      EXPECT_FALSE(entry.path().filename().string().ends_with(".halcyra-old")) << entry.path();
    EXPECT_FALSE(fs::exists(root + "/" + halcyra::setup::installer::kJournalFile));
  }

  static std::unique_ptr<TempFolder> pack_folder;
  // Members are initialised in declaration order. pack starts as the suite's pack, and a test may
  // point it elsewhere before RunInstaller. root and database are built from folder and home,
  // which are declared above them.
  std::string pack = Pack();
  PracticeSimulator sim;
  TempFolder folder;
  InstallationHome home;
  std::string root = folder.File("root");
  std::string database = home.File("claims.mdb");
};

std::unique_ptr<TempFolder> InstallationTest::pack_folder;

TEST_F(InstallationTest, UpgradesARunningInstallationAndLeavesOtherInstallationsAlone) {
  // The installation's programs are running (stand-ins under their names), and so is a
  // program of the same name in another installation.
  RunningCopy window_server(root + "/bin/TWMsgBox");
  RunningCopy claims_application(root + "/bin/halcyralink");
  RunningCopy other_installation(folder.File("other/bin/TWMsgBox"));

  const SetupRun run = RunInstaller();
  ASSERT_EQ(run.status, 0) << run.out << run.err;

  EXPECT_TRUE(window_server.Ended());
  EXPECT_TRUE(claims_application.Ended());
  EXPECT_FALSE(other_installation.Ended());

  // The steps in order, ending with the success message.
  const std::vector<std::string> expected{"Unregistering Installed Modules...",
                                          "[20%]",
                                          "Copying New Files...",
                                          "[40%]",
                                          "Registering New Installed Modules...",
                                          "[50%]",
                                          "Updating Database...",
                                          "Synchronization completed.",
                                          "[100%]",
                                          "Done!",
                                          std::string("Halcyra - Medora Professional: ") +
                                              halcyra::setup::installer::InstallerTitle() +
                                              " Installed Successfully!"};
  // Each text is searched for from where the previous one was found, so the output must hold them
  // in this order, with anything in between.
  std::string::size_type at = 0;
  for (const std::string& text : expected) {
    at = run.out.find(text, at);
    ASSERT_NE(at, std::string::npos) << "missing in order: " << text << "\n" << run.out;
  }
  EXPECT_EQ(run.err, "");

  ExpectNewComponents();
  ExpectNoKeptFilesLeft();
  // The migrated settings come back reset to fixed values, whatever they held before.
  EXPECT_EQ(Setting("LastBatchStatusUpd"), "2000-01-01");
  EXPECT_EQ(Setting("UseSavedTBSett"), "False");
  EXPECT_EQ(Setting("PrivateBrand"), "1");
  // Forgotten, then written again by the first synchronization.
  EXPECT_NE(Setting("sLastSyncDate"), "2026-11-01");
  EXPECT_TRUE(HasColumn(database, "ClaimsDetails", "DMERCEquipSide"));
  EXPECT_GT(Count(database, "DMERCForms"), 0);  // the forms the service pack ships
  EXPECT_FALSE(sim.Received().empty());         // the synchronization asked the clearinghouse

  // The upgraded installation runs its own programs from its own libraries.
  EXPECT_EQ(std::system(("'" + root + "/bin/halcyralink' --version > /dev/null").c_str()), 0);
}

// The root is snapshotted before the run and must be identical afterwards, even though the files
// were already copied when registration failed.
TEST_F(InstallationTest, AComponentThatFailsToRegisterLeavesTheInstallationAsItWas) {
  // A service pack whose report windows library is damaged: it copies, but cannot
  // register (the installer itself does not load it).
  TempFolder damaged;
  fs::permissions(damaged.path(), fs::perms(0755));
  const std::string damaged_pack = damaged.File("pack");
  fs::copy(pack, damaged_pack, fs::copy_options::recursive);
  fs::remove(damaged_pack + "/lib/libQvlClteErrViewerWindows.so");
  std::ofstream(damaged_pack + "/lib/libQvlClteErrViewerWindows.so") << "damaged";
  RunningCopy claims_application(root + "/bin/halcyralink");
  const auto before = Snapshot(root);

  // Pointing pack at the damaged copy before RunInstaller makes RunSetup start that pack's setup
  // program.
  pack = damaged_pack;
  const SetupRun run = RunInstaller();
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("Registering New Installed Modules..."), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Updating Database..."), std::string::npos) << run.out;
  EXPECT_EQ(run.err.find(kErrorStart), 0u) << run.err;
  EXPECT_NE(run.err.find("Component cannot be registered: " + root +
                         "/lib/libQvlClteErrViewerWindows.so"),
            std::string::npos)
      << run.err;

  // The claims program stays ended: it was stopped before the failing step.
  EXPECT_TRUE(claims_application.Ended());
  EXPECT_TRUE(Snapshot(root) == before);  // the old programs, data and registration
  // The database step comes after registration, so it never ran.
  EXPECT_FALSE(HasColumn(database, "ClaimsDetails", "DMERCEquipSide"));  // never reached
  EXPECT_EQ(Setting("PrivateBrand"), "0");
}

// RunSetup switches to a uid other than 0 before exec. That user can reach the 0755 folders but
// cannot write into the root, so the installer is expected to fail with the system's permission
// message and change nothing.
TEST_F(InstallationTest, AReadOnlyInstallationIsNotChanged) {
  const auto before = Snapshot(root);
  // Someone who may not write the installation's folders runs the installer.
  const SetupRun run = RunInstaller({}, 65534);
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_EQ(run.err.find(kErrorStart), 0u) << run.err;
  EXPECT_NE(run.err.find("Permission denied"), std::string::npos) << run.err;
  EXPECT_TRUE(Snapshot(root) == before);
  EXPECT_EQ(run.out.find("Updating Database..."), std::string::npos) << run.out;
}

// The test holds the exclusive flock on the root folder, as a running installer does, then starts
// a second installer. RunInstaller only returns after that installer ends while the lock is still
// held, so the installer must refuse rather than wait for the lock.
TEST_F(InstallationTest, ASecondInstallerKeepsOffAnInstallationBeingUpgraded) {
  const auto before = Snapshot(root);
  // The first installer holds the installation (as setup does, on its folder).
  const int held = open(root.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  const SetupRun run = RunInstaller();
  close(held);
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_EQ(run.err.find(kErrorStart), 0u) << run.err;
  EXPECT_NE(run.err.find("another installer is upgrading " + root + "/"), std::string::npos)
      << run.err;
  EXPECT_TRUE(Snapshot(root) == before);
}

// Each case breaks a step after registration. The components stay replaced and the kept files
// cleaned up in both cases; only the database outcome differs.
TEST_F(InstallationTest, LaterFailuresAreReportedAfterTheComponentsAreReplaced) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* description;  // what the message's last line starts with
    bool database_upgraded;
  };
  const Case kCases[] = {
      {"no clearinghouse on the LAN", [this] { sim.Stop(); },
       "No LAN Internet connection found, Line: ", true},
      {"no claims database", [this] { fs::remove(database); }, "", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    const SetupRun run = RunInstaller();
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("Updating Database..."), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Done!"), std::string::npos) << run.out;
    ASSERT_EQ(run.err.find(kErrorStart), 0u) << run.err;
    // The text after the fixed opening must begin with the case's description; the empty
    // description of the second case matches any text.
    EXPECT_EQ(run.err.substr(std::string(kErrorStart).size()).find(c.description), 0u) << run.err;
    ExpectNewComponents();
    ExpectNoKeptFilesLeft();
    EXPECT_EQ(HasColumn(database, "ClaimsDetails", "DMERCEquipSide"), c.database_upgraded);
  }
}

TEST_F(InstallationTest, ALockedDatabaseStopsTheUpgradeWithItsMessage) {
  // The installation gives up on a lock after a tenth of a second.
  halcyra::settings::CTWSettFile().SetTWSetting(
      "ConnectionString", halcyra::demodata::ConnectionStringFor(database) + ";BusyTimeout=100");
  // A second connection holds an exclusive transaction for the whole run, so the installer's
  // writes meet a lock. The transaction is rolled back only after the installer has returned.
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(database.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  const SetupRun run = RunInstaller();
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);

  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_EQ(run.err.find(kErrorStart), 0u) << run.err;
  EXPECT_NE(run.err.find("locked"), std::string::npos) << run.err;
  EXPECT_EQ(run.out.find("Synchronization completed."), std::string::npos) << run.out;
  // The failure ends the run before synchronization, so the simulator received no request.
  EXPECT_TRUE(sim.Received().empty());  // no synchronization after the failure
  EXPECT_FALSE(HasColumn(database, "ClaimsDetails", "DMERCEquipSide"));
  ExpectNewComponents();
}

}  // namespace
