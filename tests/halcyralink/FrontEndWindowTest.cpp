// halcyralink with the real TWMsgBox server: Close during a run, the window a finished
// run leaves, and the server a run without a display starts.
#include <gtest/gtest.h>

#include <filesystem>

#include "MsgBoxProbe.h"
#include "PrivateWindowServer.h"
#include "RunProgram.h"
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "msgbox/protocol/MsgBoxProtocol.h"
#include "platform/database/Connection.h"

namespace fs = std::filesystem;

namespace {

class FrontEndWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramRun run =
        RunProgram(Home() + " create-database --database " + Quoted(home_.File("claims.db")) +
                   " --claims 80 --claims-per-batch 2");
    ASSERT_EQ(run.status, 0) << run.output;
  }
  ~FrontEndWindow() override {
    for (pid_t pid : servers_)
      if (!ProcessEnded(pid)) kill(pid, SIGKILL);
  }

  std::string Home() const { return "--home " + Quoted(home_.path()); }

  // The window once it shows a line starting with `text`, polling the server.
  WindowState WaitForLine(const std::string& text) {
    for (int attempt = 0; attempt < 20000; ++attempt) {
      try {
        WindowState state = MsgBoxProbe().Inspect();
        servers_.push_back(state.pid);
        for (const auto& line : state.lines)
          if (line.text.rfind(text, 0) == 0) return state;
      } catch (const std::exception&) {
        // No server yet.
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    throw std::runtime_error("the window never showed " + text);
  }

  std::string Outbox() {
    halcyra::platform::database::Connection connection("Data Source=" + home_.File("claims.db"));
    return connection.OpenRecordset("SELECT COUNT(*) FROM Outbox").Field(0);
  }

  TempFolder home_;
  PrivateWindowServer window_server_;
  // The tests' stand-in for a screen.
  ScopedEnv screen_{"QT_QPA_PLATFORM", "offscreen"};
  ScopedEnv display_{"DISPLAY", std::nullopt};
  ScopedEnv server_{"HALCYRA_MSGBOX_SERVER", std::nullopt};
  std::vector<pid_t> servers_;
};

TEST_F(FrontEndWindow, CloseMidRunStopsBeforeTheNextBatchAndNoWindowComesBack) {
  StartedProgram program(Home() + " generate --all-ready --window");
  const WindowState running = WaitForLine("Preparing Batch: ");
  // Held still while the user presses Close, so the press lands mid-run.
  kill(program.pid(), SIGSTOP);
  MsgBoxProbe().Press("btnClose");
  EXPECT_FALSE(MsgBoxProbe().Inspect().loaded) << "the window closed";
  kill(program.pid(), SIGCONT);

  ProgramRun run = program.Wait();
  EXPECT_EQ(run.status, 3) << run.err;
  const std::size_t queued = static_cast<std::size_t>(std::stoul(Outbox()));
  EXPECT_LT(queued, 40u);
  EXPECT_NE(run.err.find("halcyralink: cancelled: queued " + std::to_string(queued) +
                         " of 40 batch(es); not generated: "),
            std::string::npos)
      << run.err;
  // A window opened again would keep the server on the screen; with none, it ends.
  EXPECT_TRUE(WaitForProcessEnd(running.pid));
}

// Asked for, or chosen because the Qt platform named (the tests' offscreen screen)
// counts as a display.
TEST_F(FrontEndWindow, WindowOfAFinishedRunStaysUntilTheUserClosesIt) {
  for (const char* arguments :
       {" generate --batch 1 --batch 2 --window", " generate --batch 3 --batch 4"}) {
    SCOPED_TRACE(arguments);
    ProgramRun run = RunProgram(Home() + arguments);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.err, "halcyralink: queued 2 of 2 batch(es)\n");
    WindowState state = MsgBoxProbe().Inspect();
    servers_.push_back(state.pid);
    EXPECT_TRUE(state.visible);
    EXPECT_EQ(state.close_caption, "&Close");
    EXPECT_TRUE(state.close_allowed);
    ASSERT_EQ(state.lines.size(), 2u);
    EXPECT_EQ(state.lines[0].text, "Starting Transmission");
    EXPECT_EQ(state.lines[1].text, "Preparing Batch: 2 / 2");
    EXPECT_EQ(state.lines[1].qualifier, 1) << "the OK icon";
    MsgBoxProbe().Press("btnClose");
    EXPECT_TRUE(WaitForProcessEnd(state.pid));
  }
}

TEST_F(FrontEndWindow, ServerOfARunWithoutADisplayEndsWithTheRun) {
  ScopedEnv no_screen("QT_QPA_PLATFORM", std::nullopt);
  ProgramRun run = RunProgram(Home() + " generate --batch 1 --window");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.err, "halcyralink: queued 1 of 1 batch(es)\n") << "no fallback warning";
  // Nobody could see or close its window: the server went with its last client.
  const std::string socket = halcyra::msgbox::protocol::SocketPath();
  EXPECT_EQ(fs::path(socket).filename(), "TWMsgBox-offscreen.sock");
  bool ended = false;
  for (int attempt = 0; attempt < 10000 && !ended; ++attempt) {
    int fd = halcyra::msgbox::protocol::TryConnect(socket);
    ended = fd < 0;
    if (fd >= 0) close(fd);
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(ended);
}

}  // namespace
