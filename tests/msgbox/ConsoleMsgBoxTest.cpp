// The console message window of terminal hosts.
#include "msgbox/client/ConsoleMsgBox.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <signal.h>

#include <sstream>

#include "CancelRecorder.h"
#include "msgbox/client/CMsgBox.h"
#include "platform/Wait.h"

using halcyra::msgbox::_CMsgBox;
using halcyra::msgbox::client::ConsoleMsgBox;
using halcyra::platform::AutomationError;

namespace {

ConsoleMsgBox::Options Plain(std::ostream& out) {
  return {&out, false, false};
}

TEST(ConsoleMsgBoxTest, PrintsLinesWithMarksAndTheDetailsAtTheEnd) {
  std::ostringstream out;
  {
    ConsoleMsgBox box(Plain(out));
    EXPECT_EQ(box.AddMsg("Starting Transmission", halcyra::msgbox::icqNone, 0), 1);
    EXPECT_EQ(box.AddMsg("Sending 1 of 2", halcyra::msgbox::icqRun, 0), 2);
    EXPECT_EQ(box.AddMsg("Sending 2 of 2", halcyra::msgbox::icqRun, 2), 2);
    box.ChangeLastTo(halcyra::msgbox::icqOK);
    EXPECT_EQ(box.AddMsg("Server refused batch 4", halcyra::msgbox::icqStop, 7), 3);
    box.AddMsg("Waiting for acknowledgements", halcyra::msgbox::icqTime, 0);
    box.AddMsg("Low disk space", halcyra::msgbox::icqWarn, 0);
    box.AddDetail("Batch 4", halcyra::msgbox::icqStop, true);
    box.AddDetail("Claim 12: missing payer", halcyra::msgbox::icqStop);
    EXPECT_EQ(out.str().find("Details:"), std::string::npos);
  }
  EXPECT_EQ(out.str(),
            "== Tanwick Status ==\n"
            "Starting Transmission\n"
            "[ .. ] Sending 1 of 2\n"
            "[ .. ] Sending 2 of 2\n"
            "[ OK ] Sending 2 of 2\n"
            "[FAIL] Server refused batch 4\n"
            "[WAIT] Waiting for acknowledgements\n"
            "[WARN] Low disk space\n"
            "Details:\n"
            "Batch 4\n"
            "  Claim 12: missing payer\n");
}

TEST(ConsoleMsgBoxTest, TerminalRewritesInPlaceAndDrawsTheProgressBar) {
  std::ostringstream out;
  ConsoleMsgBox box({&out, true, false});
  box.AddMsg("Sending 1 of 2", halcyra::msgbox::icqRun, 0);
  std::string before = out.str();
  EXPECT_NE(before.find("[ .. ] Sending 1 of 2\n[##----------------------------] 5%"),
            std::string::npos)
      << before;
  box.AddMsg("Sending 2 of 2", halcyra::msgbox::icqRun, 1);
  std::string rewrite = out.str().substr(before.size());
  // Clear the bar, step up onto the line, print it again, draw the bar again.
  EXPECT_EQ(rewrite,
            "\r\033[K\033[1A\r\033[J[ .. ] Sending 2 of 2\n[##----------------------------] 5%");
  box.SetManualProgressBar(true);
  box.ChangeProgressBar(50);
  EXPECT_TRUE(out.str().ends_with("\r\033[K[###############---------------] 50%"));
}

TEST(ConsoleMsgBoxTest, NarrowTerminalGetsAShorterBarAndWrappedLinesAreRewrittenWhole) {
  winsize size{};
  size.ws_col = 32;
  size.ws_row = 24;
  int master = -1, terminal = -1;
  ASSERT_EQ(openpty(&master, &terminal, nullptr, nullptr, &size), 0);
  std::ostringstream out;
  ConsoleMsgBox box({&out, true, false, terminal});
  // "[ .. ] " and 40 characters take two rows of 32.
  box.AddMsg(std::string(40, 'x'), halcyra::msgbox::icqRun, 0);
  const std::string before = out.str();
  // The bar keeps short of the last column: 32 - 9 = 23 wide.
  EXPECT_TRUE(before.ends_with("\n[#----------------------] 5%")) << before;
  box.AddMsg("short", halcyra::msgbox::icqRun, 1);
  const std::string rewrite = out.str().substr(before.size());
  EXPECT_EQ(rewrite.rfind("\r\033[K\033[2A\r\033[J[ .. ] short\n", 0), 0u) << rewrite;
  // Resized below any bar: the percentage alone.
  size.ws_col = 12;
  ASSERT_EQ(ioctl(master, TIOCSWINSZ, &size), 0);
  box.SetManualProgressBar(true);
  box.ChangeProgressBar(50);
  EXPECT_TRUE(out.str().ends_with("\r\033[K50%")) << out.str();
  close(terminal);
  close(master);
}

TEST(ConsoleMsgBoxTest, ObjectsShareTheWindowAndCloseRaisesCancelActionToEach) {
  std::ostringstream out;
  auto first = std::make_shared<ConsoleMsgBox>(Plain(out));
  auto second = std::make_shared<ConsoleMsgBox>(Plain(out));
  auto first_events = std::make_shared<CancelRecorder>();
  auto second_events = std::make_shared<CancelRecorder>();
  first->SetEventHandler(first_events);
  second->SetEventHandler(second_events);
  first->SetFormTitle("Synchronization");
  EXPECT_EQ(second->FormTitle(), "Synchronization");
  EXPECT_EQ(first->AddMsg("one", halcyra::msgbox::icqOK, 0), 1);
  EXPECT_EQ(second->AddMsg("two", halcyra::msgbox::icqOK, 0), 2);
  first->AddDetail("why", halcyra::msgbox::icqStop);

  first->CloseWindow();  // refused: details still to come
  EXPECT_TRUE(first_events->flags.empty());
  halcyra::platform::DoEvents();
  EXPECT_EQ(first_events->flags, std::vector<std::int32_t>{1});
  EXPECT_EQ(second_events->flags, std::vector<std::int32_t>{1});
  EXPECT_EQ(out.str().find("Details:"), std::string::npos);

  second->EnableClose();
  second->CloseWindow();
  halcyra::platform::DoEvents();
  EXPECT_EQ(first_events->flags.size(), 2u);
  EXPECT_TRUE(out.str().ends_with("Details:\n  why\n"));

  // A closed window comes back fresh.
  EXPECT_EQ(first->AddMsg("again", halcyra::msgbox::icqRun, 0), 1);
  EXPECT_EQ(first->FormTitle(), "Tanwick Status");
}

TEST(ConsoleMsgBoxTest, InterruptIsACancelWhenTheHostAsksForIt) {
  std::ostringstream out;
  {
    ConsoleMsgBox box({&out, false, true});
    auto events = std::make_shared<CancelRecorder>();
    box.SetEventHandler(events);
    ASSERT_EQ(raise(SIGINT), 0);  // would end the test program without the handler
    EXPECT_TRUE(events->flags.empty());
    halcyra::platform::DoEvents();
    EXPECT_EQ(events->flags, std::vector<std::int32_t>{1});
  }
  // The host's own handling comes back with the window.
  struct sigaction current {};
  sigaction(SIGINT, nullptr, &current);
  EXPECT_EQ(current.sa_handler, SIG_DFL);
}

TEST(ConsoleMsgBoxTest, ProgressOutOfRangeIsAnError) {
  std::ostringstream out;
  ConsoleMsgBox box(Plain(out));
  try {
    box.ChangeProgressBar(100.01);
    FAIL() << "no error";
  } catch (const AutomationError& error) {
    EXPECT_EQ(error.number(), halcyra::platform::kInvalidPropertyValue);
  }
}

TEST(ConsoleMsgBoxTest, HostRegistrationWinsOverTheWindowServer) {
  std::ostringstream out;
  halcyra::msgbox::client::RegisterConsoleMsgBox(Plain(out));
  auto box = halcyra::platform::CreateObjectAs<_CMsgBox>(_CMsgBox::kProgId);
  halcyra::platform::RegisterHostClass(_CMsgBox::kProgId, {});
  EXPECT_NE(std::dynamic_pointer_cast<ConsoleMsgBox>(box), nullptr);
  box->AddMsg("through the registry", halcyra::msgbox::icqOK, 0);
  EXPECT_NE(out.str().find("[ OK ] through the registry"), std::string::npos);
}

}  // namespace
