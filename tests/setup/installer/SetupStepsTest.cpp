// The installation's later steps on their own: the settings migration, the printing
// components and the first synchronization's error rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ErrorOf.h"
#include "FileText.h"
#include "InstallationHome.h"
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "msgbox/MsgBoxInterface.h"
#include "platform/ComponentRegistry.h"
#include "platform/ErrorNumbers.h"
#include "platform/ProgramFolder.h"
#include "settings/CTWSettFile.h"
#include "setup/installer/FirstSynchronization.h"
#include "setup/installer/InstallUtility.h"
#include "setup/installer/PrintingComponents.h"
#include "setup/installer/ReportRuntime.h"
#include "setup/installer/SettingsMigration.h"
#include "sync/CSyncDataInt.h"

namespace {

namespace fs = std::filesystem;
namespace installer = halcyra::setup::installer;
using halcyra::platform::AutomationError;
using halcyra::platform::ScopedHostClass;

// MigrateSettings returns the connection string and the settings path. It rewrites three settings
// to fixed values and removes sLastSyncDate, so reading it raises kSettingNotFound, while others
// such as ServerName stay as they were.
TEST(SettingsMigrationTest, AdjustsTheSettingsAndForgetsTheLastSynchronization) {
  InstallationHome home;
  {
    halcyra::settings::CTWSettFile file;
    file.SetTWSetting("ConnectionString", "Data Source=/x/claims.mdb");
    file.SetTWSetting("LastBatchStatusUpd", "2026-12-01");
    file.SetTWSetting("UseSavedTBSett", "True");
    file.SetTWSetting("sLastSyncDate", "2026-12-02");
    file.SetTWSetting("ServerName", "kept.example");
  }
  const auto migrated = installer::MigrateSettings();
  EXPECT_EQ(migrated.connection_string, "Data Source=/x/claims.mdb");
  EXPECT_EQ(migrated.settings_path, home.File("Settings.tws"));
  halcyra::settings::CTWSettFile file;
  EXPECT_EQ(file.GetTWSetting("LastBatchStatusUpd"), "2000-01-01");
  EXPECT_EQ(file.GetTWSetting("UseSavedTBSett"), "False");
  EXPECT_EQ(file.GetTWSetting("PrivateBrand"), "1");
  EXPECT_EQ(file.GetTWSetting("ServerName"), "kept.example");
  EXPECT_EQ(ErrorOf([&] { file.GetTWSetting("sLastSyncDate"); }).number(),
            halcyra::platform::kSettingNotFound);
}

// With no ConnectionString the migration returns an empty one, and the file stays byte for byte
// the same, sLastSyncDate included.
TEST(SettingsMigrationTest, ASettingsFileWithoutConnectionIsLeftAsItWas) {
  InstallationHome home;
  halcyra::settings::CTWSettFile().SetTWSetting("sLastSyncDate", "2026-12-02");
  const std::string before = ReadWholeFile(home.File("Settings.tws"));
  const auto migrated = installer::MigrateSettings();  // no error escapes
  EXPECT_EQ(migrated.connection_string, "");
  EXPECT_EQ(ReadWholeFile(home.File("Settings.tws")), before);
}

// An installation root whose library folder may hold the report windows library, and
// a service pack folder that may ship the printing package.
class PrintingComponentsTest : public ::testing::Test {
 protected:
  // staging/lib exists so staged files sit under lib/ inside the archive, matching the root's
  // layout.
  void SetUp() override {
    fs::create_directories(lib);
    fs::create_directories(pack);
    fs::create_directories(staging + "/lib");
  }
  // Copies the built report windows library into the root's lib and registers it, giving a root
  // where the runtime is already present.
  void InstallReportWindows() {
    fs::copy_file(Built(), lib + "/" + installer::kReportWindowsLibrary);
    installer::InstallUtility().RegisterFile(lib + "/" + installer::kReportWindowsLibrary);
  }
  static std::string Built() {
    return halcyra::platform::PlatformLibraryFolder() + "/" + installer::kReportWindowsLibrary;
  }
  // The package: the files staged under staging/, as a tar archive.
  void Package(const std::string& member) {
    const std::string command =
        "tar -cf '" + pack + "/" + installer::kPrintingPackage + "' -C '" + staging + "' " + member;
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  // MissingReason returns empty text exactly when the runtime is found in lib.
  bool RuntimePresent() const { return installer::ReportRuntime::MissingReason(lib).empty(); }

  TempFolder folder;
  // The install-root variable points at this fixture's root for the life of each test.
  ScopedEnv root_env{"HALCYRA_INSTALL_ROOT", folder.File("root")};
  std::string lib = folder.File("root/lib");
  std::string pack = folder.File("pack");
  std::string staging = folder.File("staging");
};

// With no package file in pack, InstallPrintingComponents does nothing and raises no error. Once
// the library is copied and registered, the runtime counts as present.
TEST_F(PrintingComponentsTest, WithoutAPackageNothingHappens) {
  installer::InstallPrintingComponents(pack);
  EXPECT_FALSE(RuntimePresent());
  InstallReportWindows();
  installer::InstallPrintingComponents(pack);
  EXPECT_TRUE(RuntimePresent());
}

// The runtime is already present, so the package is not unpacked: its marker file never reaches
// lib.
TEST_F(PrintingComponentsTest, APresentRuntimeIsNotReinstalled) {
  InstallReportWindows();
  std::ofstream(staging + "/lib/marker") << "from the package";
  Package("lib/marker");
  installer::InstallPrintingComponents(pack);
  EXPECT_FALSE(fs::exists(lib + "/marker"));
}

// A package holding the library under lib/ is unpacked into the root's lib and registered. The
// registry then holds its ProgId, and CreateObject can make the runtime's object.
TEST_F(PrintingComponentsTest, AMissingRuntimeIsInstalledFromThePackageAndRegistered) {
  fs::copy_file(Built(), staging + "/lib/" + installer::kReportWindowsLibrary);
  Package(std::string("lib/") + installer::kReportWindowsLibrary);
  ASSERT_FALSE(RuntimePresent());
  installer::InstallPrintingComponents(pack);
  EXPECT_TRUE(RuntimePresent()) << installer::ReportRuntime::MissingReason(lib);
  EXPECT_NE(ReadWholeFile(lib + "/components.reg").find(installer::kReportWindowsProgId),
            std::string::npos);
  halcyra::platform::CreateObject(installer::ReportRuntime::kProgId);  // no error
}

// Covers two packages that cannot provide the runtime: an archive without it, and a file that is
// not an archive. Each raises an AutomationError whose source and the start of its description
// identify the failing step; only the archive case checks the error number.
TEST_F(PrintingComponentsTest, APackageThatDoesNotBringTheRuntimeIsAnError) {
  struct Case {
    const char* name;
    bool archive;  // a tar archive without the runtime, or no archive at all
    const char* source;
    const char* description;
  };
  const Case kCases[] = {
      {"package without the runtime", true, "Install, Installing Halcyra Printing Components",
       "Halcyra Printing Components could not be installed."},
      {"damaged package", false,
       "WindowsInstaller.InstallProduct, Installing Halcyra Printing "
       "Components",
       "The package could not be installed: "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    if (c.archive) {
      std::ofstream(staging + "/lib/readme.txt") << "no runtime here";
      Package("lib/readme.txt");
    } else {
      // trunc overwrites the archive the first case wrote, so the second case sees only the
      // non-archive text.
      std::ofstream(pack + "/" + installer::kPrintingPackage, std::ios::trunc) << "not an archive";
    }
    const AutomationError error = ErrorOf([&] { installer::InstallPrintingComponents(pack); });
    EXPECT_EQ(error.source(), c.source);
    EXPECT_EQ(error.description().find(c.description), 0u) << error.description();
    if (c.archive) {
      EXPECT_EQ(error.number(), halcyra::platform::kAutomationErrorBase);
    }
  }
}

// A component the first synchronization creates, replaced by one that cannot be made.
ScopedHostClass Failing(const std::string& progid, const halcyra::platform::ErrorNumber& error) {
  // Registers, for as long as the returned ScopedHostClass lives, a factory for progid that raises
  // error instead of making an object.
  return ScopedHostClass(progid, [error]() -> std::shared_ptr<halcyra::platform::AutomationObject> {
    halcyra::platform::RaisePlatformError(error, "CreateObject");
  });
}

// kCannotCreateObject for the synchronization component itself is taken as nothing to synchronize,
// so the run ends without an error.
TEST(FirstSynchronizationTest, AComponentThatCannotBeCreatedCountsAsDone) {
  auto sync = Failing(halcyra::sync::CSyncDataInt::kProgId, halcyra::platform::kCannotCreateObject);
  installer::RunFirstSynchronization(0);  // no error
}

TEST(FirstSynchronizationTest, OtherErrorsNameTheSynchronizationAndTheFailingStatement) {
  auto window = Failing(halcyra::msgbox::_CMsgBox::kProgId, halcyra::platform::kServerUnavailable);
  const AutomationError error = ErrorOf([] { installer::RunFirstSynchronization(0); });
  EXPECT_EQ(error.number(), halcyra::platform::kServerUnavailable);
  EXPECT_EQ(error.source(), "Sync");
  EXPECT_EQ(error.description(), "The message window is not available, Line: 2");
}

}  // namespace
