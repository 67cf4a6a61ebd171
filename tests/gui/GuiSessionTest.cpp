#include "gui/GuiSession.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "ErrorOf.h"
#include "ScopedEnv.h"

using halcyra::gui::GuiSession;
namespace platform = halcyra::platform;

namespace {

// Each test starts and ends without a Qt application in the process.
class GuiSessionTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(QCoreApplication::instance(), nullptr); }
  void TearDown() override { EXPECT_EQ(QCoreApplication::instance(), nullptr); }

  ScopedEnv screen_{"QT_QPA_PLATFORM", "offscreen"};
};

TEST_F(GuiSessionTest, MakesAnApplicationForItsLifeWhenTheHostHasNone) {
  GuiSession session("QvlSampleWindows");
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(QCoreApplication::applicationName(), "QvlSampleWindows");
}

TEST_F(GuiSessionTest, UsesTheHostsApplicationAndLeavesIt) {
  int argc = 1;
  char program[] = "host";
  char* argv[] = {program, nullptr};
  QApplication host(argc, argv);
  { GuiSession session("QvlSampleWindows"); }
  EXPECT_EQ(QCoreApplication::instance(), &host);
}

TEST_F(GuiSessionTest, WithoutADisplayRaisesInsteadOfStartingQt) {
  ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
  ScopedEnv x11("DISPLAY", std::nullopt);
  const platform::AutomationError error = ErrorOf([] { GuiSession session("QvlSampleWindows"); });
  EXPECT_EQ(error.number(), platform::kNoDisplay.number);
  EXPECT_EQ(error.source(), "QvlSampleWindows");
}

TEST_F(GuiSessionTest, AHostApplicationWithoutWindowsIsNoDisplay) {
  int argc = 1;
  char program[] = "host";
  char* argv[] = {program, nullptr};
  QCoreApplication host(argc, argv);
  const platform::AutomationError error = ErrorOf([] { GuiSession session("QvlSampleWindows"); });
  EXPECT_EQ(error.number(), platform::kNoDisplay.number);
  EXPECT_NE(error.description().find("the host's Qt application has no windows"), std::string::npos)
      << error.description();
}

}  // namespace
