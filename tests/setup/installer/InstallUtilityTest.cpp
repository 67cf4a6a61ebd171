#include "setup/InstallUtility.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ErrorOf.h"
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "platform/ComponentRegistry.h"
#include "platform/ErrorNumbers.h"
#include "platform/ProgramFolder.h"

namespace {

namespace fs = std::filesystem;
using halcyra::setup::InstallUtility;

std::string Read(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

void Write(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << text;
}

// An installation's library folder with a copy of a built library in it.
class InstallUtilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(lib_);
    fs::copy_file(halcyra::platform::PlatformLibraryFolder() + "/libTWSettFile.so",
                  lib_ + "/libTWSettFile.so");
    Write(registry_, "QvlClteEng.CSettings\t" + lib_ + "/libQvlClteEng.so\n");
  }

  TempFolder folder_;
  std::string lib_ = folder_.File("lib");
  std::string registry_ = lib_ + "/components.reg";
};

TEST_F(InstallUtilityTest, RegistersTheIdentifiersOfALibraryBesideIt) {
  InstallUtility utility(folder_.path());
  EXPECT_EQ(utility.InstallRoot(), folder_.path());
  const std::string library = lib_ + "/libTWSettFile.so";
  utility.RegisterFile(library);
  utility.RegisterFile(library);  // again: the same lines, once
  const std::string expected = "QvlClteEng.CSettings\t" + lib_ + "/libQvlClteEng.so\n" +
                               "TWSettFile.CTWSettFile\t" + library + "\n" +
                               "TWSettFile.CTWCodes\t" + library + "\n";
  EXPECT_EQ(Read(registry_), expected);

  utility.UnregisterFile(library);
  EXPECT_EQ(Read(registry_), "QvlClteEng.CSettings\t" + lib_ + "/libQvlClteEng.so\n");
}

TEST_F(InstallUtilityTest, AnIdentifierMovesToTheLibraryRegisteredLast) {
  Write(registry_, "TWSettFile.CTWSettFile\t/old/place/libTWSettFile.so\n");
  InstallUtility(folder_.path()).RegisterFile(lib_ + "/libTWSettFile.so");
  const std::string registry = Read(registry_);
  EXPECT_EQ(registry.find("/old/place"), std::string::npos) << registry;
  EXPECT_NE(registry.find("TWSettFile.CTWSettFile\t" + lib_), std::string::npos) << registry;
}

TEST_F(InstallUtilityTest, RefusesWhatCannotBeRegisteredAndLeavesTheRegistryAlone) {
  const std::string before = Read(registry_);
  InstallUtility utility(folder_.path());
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
    const std::string path = lib_ + "/" + c.file;
    if (c.content) Write(path, c.content);
    const auto error = ErrorOf([&] { utility.RegisterFile(path); });
    EXPECT_EQ(error.number(), c.number) << c.file;
    EXPECT_NE(error.description().find(path), std::string::npos) << error.description();
    EXPECT_EQ(Read(registry_), before) << c.file;
  }
  EXPECT_EQ(ErrorOf([&] { utility.UnregisterFile(lib_ + "/libGone.so"); }).number(),
            halcyra::platform::kFileNotFound);
}

TEST_F(InstallUtilityTest, TheRootComesFromTheEnvironmentWhenNotGiven) {
  ScopedEnv root("HALCYRA_INSTALL_ROOT", folder_.path());
  EXPECT_EQ(InstallUtility().InstallRoot(), folder_.path());
  auto created = halcyra::platform::CreateObjectAs<InstallUtility>(InstallUtility::kProgId);
  EXPECT_EQ(created->InstallRoot(), folder_.path());
}

}  // namespace
