#include "setup/installer/InstallUtility.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ErrorOf.h"
#include "FileText.h"
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "platform/ComponentRegistry.h"
#include "platform/ErrorNumbers.h"
#include "platform/ProgramFolder.h"

namespace {

namespace fs = std::filesystem;
using halcyra::setup::installer::InstallUtility;

void Write(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << text;
}

// An installation's library folder with a copy of a built library in it.
class InstallUtilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(lib);
    fs::copy_file(halcyra::platform::PlatformLibraryFolder() + "/libTWSettFile.so",
                  lib + "/libTWSettFile.so");
    Write(registry, "QvlClteEng.CSettings\t" + lib + "/libQvlClteEng.so\n");
  }

  TempFolder folder;
  std::string lib = folder.File("lib");
  std::string registry = lib + "/components.reg";
};

TEST_F(InstallUtilityTest, RegistersTheIdentifiersOfALibraryBesideIt) {
  InstallUtility utility(folder.path());
  EXPECT_EQ(utility.InstallRoot(), folder.path());
  const std::string library = lib + "/libTWSettFile.so";
  utility.RegisterFile(library);
  utility.RegisterFile(library);  // again: the same lines, once
  const std::string expected = "QvlClteEng.CSettings\t" + lib + "/libQvlClteEng.so\n" +
                               "TWSettFile.CTWSettFile\t" + library + "\n" +
                               "TWSettFile.CTWCodes\t" + library + "\n";
  EXPECT_EQ(ReadWholeFile(registry), expected);

  utility.UnregisterFile(library);
  EXPECT_EQ(ReadWholeFile(registry), "QvlClteEng.CSettings\t" + lib + "/libQvlClteEng.so\n");
}

TEST_F(InstallUtilityTest, AnIdentifierMovesToTheLibraryRegisteredLast) {
  Write(registry, "TWSettFile.CTWSettFile\t/old/place/libTWSettFile.so\n");
  InstallUtility(folder.path()).RegisterFile(lib + "/libTWSettFile.so");
  const std::string text = ReadWholeFile(registry);
  EXPECT_EQ(text.find("/old/place"), std::string::npos) << text;
  EXPECT_NE(text.find("TWSettFile.CTWSettFile\t" + lib), std::string::npos) << text;
}

TEST_F(InstallUtilityTest, RefusesWhatCannotBeRegisteredAndLeavesTheRegistryAlone) {
  const std::string before = ReadWholeFile(registry);
  InstallUtility utility(folder.path());
  struct Case {
    const char* file;
    const char* content;  // nullptr: the file does not exist
    std::int32_t number;
  };
  const Case kCases[] = {
      {"libTWSettFile.so.missing", nullptr, halcyra::platform::kFileNotFound},
      {"libQVClaimSyncProf.so", "not a library", halcyra::platform::kCannotRegisterComponent},
      {"libUnknown.so", "", halcyra::platform::kCannotRegisterComponent},
  };
  for (const Case& c : kCases) {
    const std::string path = lib + "/" + c.file;
    if (c.content) Write(path, c.content);
    const auto error = ErrorOf([&] { utility.RegisterFile(path); });
    EXPECT_EQ(error.number(), c.number) << c.file;
    EXPECT_NE(error.description().find(path), std::string::npos) << error.description();
    EXPECT_EQ(ReadWholeFile(registry), before) << c.file;
  }
  EXPECT_EQ(ErrorOf([&] { utility.UnregisterFile(lib + "/libGone.so"); }).number(),
            halcyra::platform::kFileNotFound);
}

TEST_F(InstallUtilityTest, TheRootComesFromTheEnvironmentWhenNotGiven) {
  ScopedEnv root("HALCYRA_INSTALL_ROOT", folder.path());
  EXPECT_EQ(InstallUtility().InstallRoot(), folder.path());
  auto created = halcyra::platform::CreateObjectAs<InstallUtility>(InstallUtility::kProgId);
  EXPECT_EQ(created->InstallRoot(), folder.path());
}

}  // namespace
