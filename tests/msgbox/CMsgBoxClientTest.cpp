// CMsgBox objects against the real TWMsgBox server program (offscreen).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "CancelRecorder.h"
#include "MsgBoxProbe.h"
#include "PrivateWindowServer.h"
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "msgbox/client/CMsgBox.h"
#include "msgbox/protocol/MsgBoxProtocol.h"
#include "platform/ComponentRegistry.h"
#include "platform/ErrorNumbers.h"
#include "platform/Wait.h"

using halcyra::msgbox::_CMsgBox;
using halcyra::msgbox::client::CMsgBox;
using halcyra::platform::AutomationError;

namespace {

// The same client in another process (msgbox_client_helper), driven through pipes.
class HelperProcess {
 public:
  HelperProcess() {
    auto program =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "msgbox_client_helper";
    int to_child[2], from_child[2];
    if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(to_child[0], 0);
      dup2(from_child[1], 1);
      execl(program.c_str(), program.c_str(), nullptr);
      _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    in_ = fdopen(to_child[1], "w");
    out_ = fdopen(from_child[0], "r");
  }
  ~HelperProcess() {
    Quit();
    if (out_) fclose(out_);
  }
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;

  std::string Ask(const std::string& command) {
    std::fprintf(in_, "%s\n", command.c_str());
    std::fflush(in_);
    return ReadLine();
  }
  std::string ReadLine() {
    char line[512];
    if (!std::fgets(line, sizeof line, out_)) return "<ended>";
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  void Quit() {
    if (!in_) return;
    std::fprintf(in_, "quit\n");
    std::fclose(in_);
    in_ = nullptr;
    int status = 0;
    waitpid(pid_, &status, 0);
  }

 private:
  pid_t pid_ = -1;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
};

class CMsgBoxClientTest : public ::testing::Test {
 protected:
  ~CMsgBoxClientTest() override {
    // A window left on the screen keeps its server; the test ends it, as would a user.
    try {
      servers_.push_back(MsgBoxProbe().Inspect().pid);
    } catch (const std::exception&) {
    }
    for (pid_t pid : servers_)
      if (!ProcessEnded(pid)) kill(pid, SIGKILL);
  }

  pid_t ServerPid() {
    pid_t pid = MsgBoxProbe().Inspect().pid;
    servers_.push_back(pid);
    return pid;
  }

  PrivateWindowServer window_server_;
  ScopedEnv server_{"HALCYRA_MSGBOX_SERVER", std::nullopt};
  ScopedEnv timeout_{"HALCYRA_MSGBOX_TIMEOUT_MS", std::nullopt};
  std::vector<pid_t> servers_;
};

TEST_F(CMsgBoxClientTest, ObjectsOfTwoProcessesDriveOneWindowAndCancelReachesEach) {
  auto first = halcyra::platform::CreateObjectAs<_CMsgBox>(_CMsgBox::kProgId);
  auto second = std::make_shared<CMsgBox>();
  auto first_events = std::make_shared<CancelRecorder>();
  auto second_events = std::make_shared<CancelRecorder>();
  first->SetEventHandler(first_events);
  second->SetEventHandler(second_events);
  pid_t server = ServerPid();

  // Created but not shown until the first line.
  WindowState state = MsgBoxProbe().Inspect();
  EXPECT_TRUE(state.loaded);
  EXPECT_FALSE(state.visible);

  EXPECT_EQ(first->AddMsg("Starting Transmission", halcyra::msgbox::icqNone, 0), 1);
  EXPECT_EQ(second->AddMsg("Sending batch 1", halcyra::msgbox::icqRun, 0), 2);
  HelperProcess other;
  ASSERT_EQ(other.ReadLine(), "ready");
  EXPECT_EQ(other.Ask("add Receiving acknowledgements"), "3");
  EXPECT_EQ(ServerPid(), server);

  state = MsgBoxProbe().Inspect();
  EXPECT_TRUE(state.visible);
  ASSERT_EQ(state.lines.size(), 3u);
  EXPECT_EQ(state.lines[0].text, "Starting Transmission");
  EXPECT_TRUE(state.lines[0].bold);
  EXPECT_EQ(state.lines[2].text, "Receiving acknowledgements");

  // "&Cancel" before EnableClose: every client hears it at its next DoEvents, and
  // the window stays.
  MsgBoxProbe().Press("btnClose");
  EXPECT_TRUE(first_events->flags.empty());
  halcyra::platform::DoEvents();
  EXPECT_EQ(first_events->flags, std::vector<std::int32_t>{1});
  EXPECT_EQ(second_events->flags, std::vector<std::int32_t>{1});
  EXPECT_EQ(other.Ask("doevents"), "1");
  state = MsgBoxProbe().Inspect();
  EXPECT_TRUE(state.visible);
  EXPECT_EQ(state.close_caption, "&Cancel");

  // Released objects leave the window to the user; the server lives while it shows.
  first->EnableClose();
  first.reset();
  second.reset();
  other.Quit();
  state = MsgBoxProbe().Inspect();
  EXPECT_TRUE(state.visible);
  EXPECT_EQ(state.close_caption, "&Close");
  EXPECT_FALSE(ProcessEnded(server));

  MsgBoxProbe().Press("btnClose");
  EXPECT_TRUE(WaitForProcessEnd(server));
  EXPECT_FALSE(std::filesystem::exists(halcyra::msgbox::protocol::SocketPath()));
}

TEST_F(CMsgBoxClientTest, CloseWindowIsRefusedUntilEnableClose) {
  CMsgBox box;
  auto events = std::make_shared<CancelRecorder>();
  box.SetEventHandler(events);
  box.AddMsg("Transmission Completed,", halcyra::msgbox::icqOK, 0);

  box.CloseWindow();
  halcyra::platform::DoEvents();
  EXPECT_EQ(events->flags, std::vector<std::int32_t>{1});
  EXPECT_TRUE(MsgBoxProbe().Inspect().visible);

  box.EnableClose();
  box.CloseWindow();
  halcyra::platform::DoEvents();
  EXPECT_EQ(events->flags.size(), 2u);
  WindowState state = MsgBoxProbe().Inspect();
  EXPECT_FALSE(state.loaded);

  // The next line brings a fresh window back.
  EXPECT_EQ(box.AddMsg("again", halcyra::msgbox::icqRun, 0), 1);
  state = MsgBoxProbe().Inspect();
  EXPECT_TRUE(state.visible);
  EXPECT_EQ(state.close_caption, "&Cancel");
}

TEST_F(CMsgBoxClientTest, MembersTravelWithTheirValues) {
  CMsgBox box;
  box.SetFormTitle("Synchronization – ICD-9");
  EXPECT_EQ(box.FormTitle(), "Synchronization – ICD-9");
  EXPECT_FALSE(box.ManualProgressBar());
  box.SetManualProgressBar(true);
  EXPECT_TRUE(box.ManualProgressBar());
  box.SetDetailsAsMsgBox(true);
  EXPECT_TRUE(box.DetailsAsMsgBox());

  const std::string awkward = "tab\there\\ and\r\nnew line, café";
  EXPECT_EQ(box.AddMsg(awkward, halcyra::msgbox::icqWarn, 0), 1);
  EXPECT_EQ(box.AddMsg("counting 1", halcyra::msgbox::icqRun, 0), 2);
  EXPECT_EQ(box.AddMsg("counting 2", halcyra::msgbox::icqRun, 2), 2);
  box.ChangeProgressBar(40.5);
  box.ChangeLastTo(halcyra::msgbox::icqStop);
  box.AddDetail("Batch 3", halcyra::msgbox::icqStop, true);
  box.AddDetail(awkward, halcyra::msgbox::icqStop);
  box.DisableClose();

  WindowState state = MsgBoxProbe().Inspect();
  EXPECT_EQ(state.title, "Synchronization – ICD-9");
  ASSERT_EQ(state.lines.size(), 2u);
  EXPECT_EQ(state.lines[0].text, awkward);
  EXPECT_EQ(state.lines[0].qualifier, halcyra::msgbox::icqWarn);
  EXPECT_EQ(state.lines[1].text, "counting 2");
  EXPECT_EQ(state.lines[1].qualifier, halcyra::msgbox::icqStop);
  EXPECT_EQ(state.progress, 5);
  EXPECT_EQ(state.details, "Batch 3\r\n  " + awkward + "\r\n");
  EXPECT_TRUE(state.details_enabled);
  EXPECT_FALSE(state.close_enabled);

  box.Clear();
  state = MsgBoxProbe().Inspect();
  EXPECT_TRUE(state.lines.empty());
  EXPECT_EQ(state.progress, 0);
  EXPECT_EQ(state.details, "Batch 3\r\n  " + awkward + "\r\n");

  // The server's own errors come back as they are; the connection stays usable.
  try {
    box.ChangeProgressBar(101);
    FAIL() << "no error";
  } catch (const AutomationError& error) {
    EXPECT_EQ(error.number(), halcyra::platform::kInvalidPropertyValue);
  }
  EXPECT_EQ(box.AddMsg("still here", halcyra::msgbox::icqOK, 0), 1);
}

TEST_F(CMsgBoxClientTest, ServerEndsWhenTheLastObjectOfAnUnshownWindowGoes) {
  pid_t server;
  {
    CMsgBox first;
    CMsgBox second;
    server = ServerPid();
  }
  EXPECT_TRUE(WaitForProcessEnd(server));
  // The next object starts a new server.
  CMsgBox again;
  pid_t next = ServerPid();
  EXPECT_NE(next, server);
}

TEST_F(CMsgBoxClientTest, WindowLeftWithoutEnableCloseCanStillBeClosed) {
  pid_t server;
  {
    CMsgBox box;  // a caller that ends (or dies) before EnableClose
    box.AddMsg("Sending batch 1", halcyra::msgbox::icqRun, 0);
    server = ServerPid();
  }
  WindowState state = MsgBoxProbe().Inspect();
  EXPECT_TRUE(state.visible);
  EXPECT_TRUE(state.close_allowed);
  EXPECT_EQ(state.close_caption, "&Close");
  MsgBoxProbe().Press("btnClose");
  EXPECT_TRUE(WaitForProcessEnd(server));
}

TEST_F(CMsgBoxClientTest, ServerEndsWhenItsSocketIsRemovedAndNobodyIsAttached) {
  pid_t server;
  {
    CMsgBox box;
    box.AddMsg("Transmission Completed,", halcyra::msgbox::icqOK, 0);
    box.EnableClose();
    server = ServerPid();
  }
  // The window stays for the user; but once the runtime folder's socket is gone, no
  // client can ever reach the server again.
  ASSERT_TRUE(MsgBoxProbe().Inspect().visible);
  std::filesystem::remove(halcyra::msgbox::protocol::SocketPath());
  EXPECT_TRUE(WaitForProcessEnd(server));
}

TEST_F(CMsgBoxClientTest, DeadOrStuckServerGivesAnAutomationErrorNotAHang) {
  ScopedEnv short_timeout("HALCYRA_MSGBOX_TIMEOUT_MS", "300");
  struct Case {
    int signal;
    const char* description;
  };
  for (const Case& c : {Case{SIGKILL, "closed the connection"}, Case{SIGSTOP, "did not answer"}}) {
    SCOPED_TRACE(c.description);
    CMsgBox box;
    box.AddMsg("working", halcyra::msgbox::icqRun, 0);
    pid_t server = ServerPid();
    ASSERT_EQ(kill(server, c.signal), 0);
    for (int call = 0; call < 2; ++call) {
      try {
        box.AddMsg("more", halcyra::msgbox::icqRun, 0);
        FAIL() << "no error";
      } catch (const AutomationError& error) {
        EXPECT_EQ(error.number(), halcyra::platform::kServerUnavailable);
        EXPECT_NE(error.description().find("The message window is not available (AddMsg)"),
                  std::string::npos)
            << error.description();
        EXPECT_NE(error.description().find(c.description), std::string::npos)
            << error.description();
      }
    }
    kill(server, SIGKILL);
    kill(server, SIGCONT);
    ASSERT_TRUE(WaitForProcessEnd(server));
    halcyra::platform::DoEvents();  // a broken connection delivers nothing and raises nothing
  }
}

TEST_F(CMsgBoxClientTest, MissingServerProgramCannotCreateTheObject) {
  ScopedEnv missing("HALCYRA_MSGBOX_SERVER", window_server_.RuntimeFolder() + "/no-such-program");
  try {
    CMsgBox box;
    FAIL() << "no error";
  } catch (const AutomationError& error) {
    EXPECT_EQ(error.number(), halcyra::platform::kCannotCreateObject);
    EXPECT_NE(error.description().find("no-such-program"), std::string::npos);
  }
}

TEST_F(CMsgBoxClientTest, ForeignRuntimeFolderIsRefused) {
  TempFolder open;
  std::filesystem::permissions(open.path(), std::filesystem::perms::all);
  ScopedEnv runtime("XDG_RUNTIME_DIR", open.path());
  EXPECT_THROW(CMsgBox(), AutomationError);
}

// A server started without a display (no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM,
// as from cron) draws offscreen, where nobody can see or close its window.
class OffscreenServerTest : public CMsgBoxClientTest {
 protected:
  ScopedEnv display_{"DISPLAY", std::nullopt};
  ScopedEnv wayland_{"WAYLAND_DISPLAY", std::nullopt};
  ScopedEnv platform_{"QT_QPA_PLATFORM", std::nullopt};
};

TEST_F(OffscreenServerTest, EndsWithItsLastClientEvenWithTheWindowShown) {
  EXPECT_EQ(std::filesystem::path(halcyra::msgbox::protocol::SocketPath()).filename(),
            "TWMsgBox-offscreen.sock");
  pid_t server;
  {
    CMsgBox box;
    box.AddMsg("Sending batch 1", halcyra::msgbox::icqRun, 0);
    box.EnableClose();
    EXPECT_TRUE(MsgBoxProbe().Inspect().visible);
    server = ServerPid();
  }
  EXPECT_TRUE(WaitForProcessEnd(server));
}

TEST_F(OffscreenServerTest, NeverServesAClientThatWantsAVisibleWindow) {
  CMsgBox cron;
  cron.AddMsg("from cron", halcyra::msgbox::icqRun, 0);
  const pid_t offscreen = ServerPid();

  // Asked directly, the offscreen server refuses a client that wants to be seen.
  int fd = halcyra::msgbox::protocol::TryConnect(halcyra::msgbox::protocol::SocketPath());
  ASSERT_GE(fd, 0);
  const std::string hello = halcyra::msgbox::protocol::JoinMessage({"1", "Hello", "1", "visible"});
  ASSERT_EQ(write(fd, hello.data(), hello.size()), static_cast<ssize_t>(hello.size()));
  std::string reply;
  char c;
  while (read(fd, &c, 1) == 1 && c != '\n') reply += c;
  close(fd);
  auto fields = halcyra::msgbox::protocol::SplitMessage(reply);
  ASSERT_GE(fields.size(), 4u) << reply;
  EXPECT_EQ(fields[2], "ERR");
  EXPECT_EQ(fields[3], std::to_string(halcyra::platform::kNoVisibleWindow.number));

  {
    // A client with a screen (the tests' stand-in for one) gets a server of its own.
    ScopedEnv screen("QT_QPA_PLATFORM", "offscreen");
    CMsgBox desktop;
    desktop.AddMsg("from the desktop", halcyra::msgbox::icqRun, 0);
    const pid_t visible = ServerPid();
    EXPECT_NE(visible, offscreen);
    WindowState state = MsgBoxProbe().Inspect();
    ASSERT_EQ(state.lines.size(), 1u);
    EXPECT_EQ(state.lines[0].text, "from the desktop");
  }
  WindowState state = MsgBoxProbe().Inspect();
  EXPECT_EQ(state.pid, offscreen);
  ASSERT_EQ(state.lines.size(), 1u);
  EXPECT_EQ(state.lines[0].text, "from cron");
}

TEST_F(OffscreenServerTest, UnreachableDisplayFailsAtOnceInsteadOfWaiting) {
  // The server dies opening the display; the client hears it from the server's
  // report pipe instead of polling the socket until its start time is up.
  ScopedEnv display("DISPLAY", ":4242");
  try {
    CMsgBox box;
    FAIL() << "no error";
  } catch (const AutomationError& error) {
    EXPECT_EQ(error.number(), halcyra::platform::kCannotCreateObject.number);
    EXPECT_NE(error.description().find("ended before it answered (the display :4242 cannot be "
                                       "opened)"),
              std::string::npos)
        << error.description();
  }
}

}  // namespace
