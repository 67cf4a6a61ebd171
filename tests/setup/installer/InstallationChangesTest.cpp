#include "setup/InstallationChanges.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ErrorOf.h"
#include "TempFolder.h"
#include "platform/ErrorNumbers.h"

namespace {

namespace fs = std::filesystem;
using halcyra::setup::InstallationChanges;

std::string Read(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

void Write(const std::string& path, const std::string& text, fs::perms perms) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << text;
  fs::permissions(path, perms);
}

class InstallationChangesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Write(folder.File("pack/bin/tool"), "new tool", fs::perms(0755));
    Write(folder.File("pack/lib/data"), "new data", fs::perms(0644));
    Write(folder.File("root/bin/tool"), "old tool", fs::perms(0700));
  }
  std::string Pack(const std::string& name) const { return folder.File("pack/" + name); }
  std::string Root(const std::string& name) const { return folder.File("root/" + name); }

  TempFolder folder;
};

TEST_F(InstallationChangesTest, CommittedFilesAreTheNewOnesWithTheirPermissions) {
  {
    InstallationChanges changes;
    changes.Replace(Pack("bin/tool"), Root("bin/tool"));
    fs::create_directories(Root("lib"));
    changes.Replace(Pack("lib/data"), Root("lib/data"));
    changes.Commit();
  }
  EXPECT_EQ(Read(Root("bin/tool")), "new tool");
  EXPECT_EQ(fs::status(Root("bin/tool")).permissions(), fs::perms(0755));
  EXPECT_EQ(Read(Root("lib/data")), "new data");
  EXPECT_FALSE(fs::exists(InstallationChanges::BackupName(Root("bin/tool"))));
  // Nothing else is left beside the files.
  EXPECT_EQ(std::distance(fs::directory_iterator(Root("bin")), fs::directory_iterator()), 1);
}

TEST_F(InstallationChangesTest, AnUncommittedRunPutsEveryFileBack) {
  fs::create_directories(Root("lib"));
  {
    InstallationChanges changes;
    changes.Replace(Pack("bin/tool"), Root("bin/tool"));
    changes.Replace(Pack("lib/data"), Root("lib/data"));
    changes.Replace(Pack("bin/tool"), Root("bin/tool"));  // twice: still the first version back
    const auto error = ErrorOf([&] { changes.Replace(Pack("bin/missing"), Root("bin/x")); });
    EXPECT_EQ(error.number(), halcyra::platform::kFileNotFound);
  }
  EXPECT_EQ(Read(Root("bin/tool")), "old tool");
  EXPECT_EQ(fs::status(Root("bin/tool")).permissions(), fs::perms(0700));
  EXPECT_FALSE(fs::exists(Root("lib/data")));
  EXPECT_FALSE(fs::exists(Root("bin/x")));
  EXPECT_EQ(std::distance(fs::directory_iterator(Root("bin")), fs::directory_iterator()), 1);
}

TEST_F(InstallationChangesTest, KeptFileIsRestoredAfterAnotherWriterChangedIt) {
  const std::string registry = Root("lib/components.reg");
  Write(registry, "A\tx\n", fs::perms(0644));
  {
    InstallationChanges changes;
    changes.Keep(registry);
    std::ofstream(registry, std::ios::trunc) << "B\ty\n";  // written in place
  }
  EXPECT_EQ(Read(registry), "A\tx\n");
}

}  // namespace
