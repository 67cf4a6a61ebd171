/*
 * Exercises InstallationChanges, which applies file replacements and kept files to an installation
 * root under a journal. Each test fills a temporary pack and root, then drives Replace, Keep and
 * Commit through one object bound to a journal file, and inspects the files on disk. Leaving the
 * object's scope without Commit is expected to put every replaced or kept file back. A committed
 * run is expected to leave the new files with no backups beside them. A forked child that exits
 * without unwinding stands in for a killed run, which RecoverInterrupted must undo or finish from
 * the journal alone.
 */
#include "setup/installer/InstallationChanges.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ErrorOf.h"
#include "FileText.h"
#include "TempFolder.h"
#include "platform/ErrorNumbers.h"
#include "platform/FileIo.h"

namespace {

namespace fs = std::filesystem;
using halcyra::setup::installer::InstallationChanges;

// Parent folders are created first because the pack and root trees start empty. The permissions
// are set after writing, so the mode is exactly perms whatever the umask gave the new file.
void Write(const std::string& path, const std::string& text, fs::perms perms) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << text;
  fs::permissions(path, perms);
}

// Each test starts with a pack holding bin/tool (0755) and lib/data (0644), and a root holding
// only an older bin/tool with mode 0700 plus an empty lib folder. A restored tool is therefore
// told apart from the new one by both its text and its mode.
class InstallationChangesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Write(folder.File("pack/bin/tool"), "new tool", fs::perms(0755));
    Write(folder.File("pack/lib/data"), "new data", fs::perms(0644));
    Write(folder.File("root/bin/tool"), "old tool", fs::perms(0700));
    // root/lib exists up front because the path Journal() returns lies inside it.
    fs::create_directories(Root("lib"));
  }
  std::string Pack(const std::string& name) const { return folder.File("pack/" + name); }
  std::string Root(const std::string& name) const { return folder.File("root/" + name); }
  std::string Journal() const { return Root("lib/.journal"); }

  TempFolder folder;
};

// The inner block destroys the InstallationChanges object after Commit, so the checks see what its
// destruction leaves behind, not only what Commit did.
TEST_F(InstallationChangesTest, CommittedFilesAreTheNewOnesWithTheirPermissions) {
  {
    InstallationChanges changes(Journal());
    changes.Replace(Pack("bin/tool"), Root("bin/tool"));
    fs::create_directories(Root("lib"));
    changes.Replace(Pack("lib/data"), Root("lib/data"));
    changes.Commit();
  }
  EXPECT_EQ(ReadWholeFile(Root("bin/tool")), "new tool");
  // The mode is the pack's 0755, not the 0700 of the file it replaced: a replacement carries the
  // new file's permissions.
  EXPECT_EQ(fs::status(Root("bin/tool")).permissions(), fs::perms(0755));
  EXPECT_EQ(ReadWholeFile(Root("lib/data")), "new data");
  // Commit removes the backup that BackupName names; the entry count below also shows no other
  // temporary file stays in bin.
  EXPECT_FALSE(fs::exists(InstallationChanges::BackupName(Root("bin/tool"))));
  // Nothing else is left beside the files.
  EXPECT_EQ(std::distance(fs::directory_iterator(Root("bin")), fs::directory_iterator()), 1);
}

// Without Commit, destroying the object restores the root as it was before the first Replace,
// modes included.
TEST_F(InstallationChangesTest, AnUncommittedRunPutsEveryFileBack) {
  fs::create_directories(Root("lib"));
  {
    InstallationChanges changes(Journal());
    changes.Replace(Pack("bin/tool"), Root("bin/tool"));
    changes.Replace(Pack("lib/data"), Root("lib/data"));
    changes.Replace(Pack("bin/tool"), Root("bin/tool"));  // twice: still the first version back
    // Replace with a missing source raises kFileNotFound inside the block. ErrorOf catches it, and
    // the rollback must still undo everything done before it.
    const auto error = ErrorOf([&] { changes.Replace(Pack("bin/missing"), Root("bin/x")); });
    EXPECT_EQ(error.number(), halcyra::platform::kFileNotFound);
  }
  EXPECT_EQ(ReadWholeFile(Root("bin/tool")), "old tool");
  EXPECT_EQ(fs::status(Root("bin/tool")).permissions(), fs::perms(0700));
  // lib/data did not exist before the run, so rolling back deletes it rather than keeping the new
  // copy.
  EXPECT_FALSE(fs::exists(Root("lib/data")));
  EXPECT_FALSE(fs::exists(Root("bin/x")));
  // Exactly one entry, tool, remains in bin: no backup and no half-made bin/x.
  EXPECT_EQ(std::distance(fs::directory_iterator(Root("bin")), fs::directory_iterator()), 1);
}

// Keep records a file's content at that moment, so a rollback restores it even after another
// writer changed it in place rather than through Replace.
TEST_F(InstallationChangesTest, KeptFileIsRestoredAfterAnotherWriterChangedIt) {
  const std::string registry = Root("lib/components.reg");
  Write(registry, "A\tx\n", fs::perms(0644));
  {
    InstallationChanges changes(Journal());
    changes.Keep(registry);
    std::ofstream(registry, std::ios::trunc) << "B\ty\n";  // written in place
  }
  // The text from when Keep was called comes back.
  EXPECT_EQ(ReadWholeFile(registry), "A\tx\n");
}

// Each case forks a child that makes the changes and calls _exit, so no destructor runs and only
// the journal says what was done. The parent then calls RecoverInterrupted on the same journal,
// which returns true only when it had an uncommitted run to undo.
TEST_F(InstallationChangesTest, ARunKilledBeforeItsCommitIsUndoneByTheNextOne) {
  const std::string registry = Root("lib/components.reg");
  Write(registry, "A\tx\n", fs::perms(0644));
  struct Case {
    const char* name;
    bool commit;
  };
  for (const Case c : {Case{"killed before the commit", false}, Case{"killed after it", true}}) {
    SCOPED_TRACE(c.name);
    const pid_t child = fork();
    if (child == 0) {
      // Ends without unwinding, as kill -9 would.
      InstallationChanges changes(Journal());
      changes.Keep(registry);
      // The registry is rewritten after Keep, the way another component would write it during the
      // run.
      halcyra::platform::ReplaceFileAtomically(registry, "B\ty\n");
      changes.Replace(Pack("bin/tool"), Root("bin/tool"));
      changes.Replace(Pack("lib/data"), Root("lib/data"));
      if (c.commit) changes.Commit();
      _exit(0);
    }
    int status = 0;
    // The child must exit normally with status 0, or the recovery outcome checked below would not
    // follow from the steps above.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(InstallationChanges::RecoverInterrupted(Journal()), !c.commit);
    // Recovery removes the journal in both cases, so a later run has nothing left to recover.
    EXPECT_FALSE(fs::exists(Journal()));
    if (c.commit) {
      EXPECT_EQ(ReadWholeFile(Root("bin/tool")), "new tool");
      EXPECT_EQ(ReadWholeFile(registry), "B\ty\n");
      EXPECT_EQ(ReadWholeFile(Root("lib/data")), "new data");
    } else {
      EXPECT_EQ(ReadWholeFile(Root("bin/tool")), "old tool");
      EXPECT_EQ(ReadWholeFile(registry), "A\tx\n");
      EXPECT_FALSE(fs::exists(Root("lib/data")));
    }
    EXPECT_FALSE(fs::exists(InstallationChanges::BackupName(Root("bin/tool"))));
    // The next case starts from the old installation.
    Write(Root("bin/tool"), "old tool", fs::perms(0700));
    Write(registry, "A\tx\n", fs::perms(0644));
    fs::remove(Root("lib/data"));
  }
}

}  // namespace
