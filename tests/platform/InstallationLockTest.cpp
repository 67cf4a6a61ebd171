// The installation's lock between processes and the crash tests' stop points, with
// real child processes.
#include "platform/InstallationLock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <thread>
#include <vector>

#include "InstallationHome.h"
#include "ScopedEnv.h"
#include "platform/AutomationError.h"
#include "platform/StopPoint.h"

using namespace halcyra::platform;

namespace {

// Runs `child` in a forked process and returns its wait status.
int InChild(const std::function<int()>& child) {
  const pid_t pid = fork();
  // The child ends through _exit with the lambda's result, which skips atexit handlers inherited
  // from the test process.
  if (pid == 0) _exit(child());
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// Whether another process could take the lock at this moment.
bool OtherProcessCanLock() {
  const int status = InChild([] {
    // A separate process opens the lock file and tries a non-blocking exclusive flock. Exit 0
    // means it got the lock, so while this process holds the lock the answer is false.
    const int fd = open(InstallationLock::LockFilePath().c_str(), O_RDWR);
    return fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1;
  });
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST(InstallationLock, HeldUntilTheOutermostGuardEndsAndReentrantWithinTheThread) {
  InstallationHome home;
  EXPECT_EQ(InstallationLock::LockFilePath(), home.File("HalcyraLink.lock"));
  {
    InstallationLock outer;
    EXPECT_FALSE(OtherProcessCanLock());
    {
      // A second guard on the same thread must neither block nor release the file lock; only the
      // end of the outer guard frees it.
      InstallationLock inner;  // the same thread again: no deadlock
    }
    EXPECT_FALSE(OtherProcessCanLock()) << "the inner guard does not release the outer";
  }
  EXPECT_TRUE(OtherProcessCanLock());
}

TEST(InstallationLock, AnotherThreadWaitsForTheHolder) {
  InstallationHome home;
  std::vector<int> order;
  std::thread other;
  {
    InstallationLock held;
    // The thread starts while held is still alive, so its guard must wait. The 1 is pushed before
    // held ends and the 2 only after, giving the order 1, 2.
    other = std::thread([&] {
      InstallationLock mine;
      order.push_back(2);
    });
    order.push_back(1);
  }
  other.join();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(InstallationLock, AFolderWithoutAccessIsAnError) {
  // With HALCYRA_HOME under a folder that does not exist, constructing the guard throws
  // kPathNotFound.
  ScopedEnv home_env{"HALCYRA_HOME", "/nonexistent/halcyra"};
  try {
    InstallationLock lock;
    ADD_FAILURE() << "no error";
  } catch (const AutomationError& error) {
    EXPECT_EQ(error.number(), kPathNotFound) << error.what();
  }
}

TEST(StopPoint, KillsTheProcessAtTheNamedPassOnly) {
  struct Case {
    const char* setting;
    bool killed;
  } cases[] = {
      {"", false},       {"step", true},   {"step#2", true},
      {"step#3", false}, {"other", false}, {"ste", false},
  };
  for (const auto& c : cases) {
    ScopedEnv stop_env{"HALCYRA_STOP_AT", std::string(c.setting)};
    // fork copies the environment that ScopedEnv set in the parent, so the child's StopPoint sees
    // the setting.
    const int status = InChild([] {
      StopPoint("step");
      StopPoint("step");
      return 0;
    });
    EXPECT_EQ(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, c.killed) << c.setting;
    if (!c.killed) {
      EXPECT_TRUE(WIFEXITED(status)) << c.setting;
    }
  }
}
