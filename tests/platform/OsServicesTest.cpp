/*
 * Covers the OS helpers, namely the four-part version text and upper-case UUIDs that differ from
 * call to call, and the wait helpers: DoEvents hooks that run until removed, and
 * HALCYRA_WAIT_SCALE multiplying waits.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "ScopedEnv.h"
#include "platform/OsServices.h"
#include "platform/Wait.h"

using namespace halcyra::platform;

TEST(OsServices, VersionTextHasFourNumbersStartingWithTheLinuxPlatform) {
  EXPECT_TRUE(std::regex_match(OsVersionText(), std::regex(R"(4\.\d+\.\d+\.\d+)")))
      << OsVersionText();
}

TEST(OsServices, NewUuidIsUpperCaseAndFresh) {
  const std::string first = NewUuid();
  EXPECT_TRUE(std::regex_match(
      first, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")))
      << first;
  EXPECT_NE(NewUuid(), first);
}

TEST(Wait, DoEventsRunsHooksUntilRemoved) {
  int calls = 0;
  // The returned id is what removes the hook. The third DoEvents runs after the removal, so only
  // two calls are counted.
  int id = AddDoEventsHook([&] { ++calls; });
  DoEvents();
  DoEvents();
  RemoveDoEventsHook(id);
  DoEvents();
  EXPECT_EQ(calls, 2);
}

TEST(Wait, ScaleIsAFactorAndAnythingElseLeavesTheWaitAsItIs) {
  const struct {
    std::optional<std::string> scale;
    long scaled;
  } cases[] = {
      {std::nullopt, 2000}, {"", 2000},     {"0", 0},       {"0.25", 500}, {"3", 6000},
      {"-1", 2000},         {"fast", 2000}, {"0.5s", 2000}, {"inf", 2000}, {"nan", 2000},
  };
  for (const auto& c : cases) {
    ScopedEnv scale("HALCYRA_WAIT_SCALE", c.scale);
    EXPECT_EQ(ScaledWaitMs(2000), c.scaled) << c.scale.value_or("(unset)");
  }
}

TEST(Wait, ScaledToZeroInTests) {
  // The test environment sets HALCYRA_WAIT_SCALE=0: a six-second wait returns at once.
  auto start = std::chrono::steady_clock::now();
  Wait(6000);
  // The three-second bound leaves room for a slow machine yet still fails if the full six seconds
  // were waited.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}
