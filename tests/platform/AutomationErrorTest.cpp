/*
 * Checks AsAutomationError, which turns a caught exception and a source name into an
 * AutomationError. An AutomationError passed in keeps its number, source and description,
 * including the appended line, and the new source is ignored. Any other exception, whether a
 * filesystem error or a plain runtime error, becomes kPathFileAccess with the given source and its
 * what() text as the description.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "platform/AutomationError.h"

using namespace halcyra::platform;

TEST(AutomationError, AnyFailureBecomesOneAndAnAutomationErrorStaysAsItWas) {
  AutomationError original(kTypeMismatch, "m837Data->Generate", "Type mismatch: ClaimID");
  // AppendLine adds ", line: 7" to the description, which the expectation below checks.
  original.AppendLine("7");
  const AutomationError kept = AsAutomationError(original, "CFileTransfer");
  EXPECT_EQ(kept.number(), kTypeMismatch);
  EXPECT_EQ(kept.source(), "m837Data->Generate");
  EXPECT_EQ(kept.description(), "Type mismatch: ClaimID, line: 7");

  const std::filesystem::filesystem_error disk("cannot copy",
                                               std::make_error_code(std::errc::no_space_on_device));
  const std::runtime_error other("bad file");
  for (const std::exception* failure :
       {static_cast<const std::exception*>(&disk), static_cast<const std::exception*>(&other)}) {
    const AutomationError converted = AsAutomationError(*failure, "Install");
    EXPECT_EQ(converted.number(), kPathFileAccess);
    EXPECT_EQ(converted.source(), "Install");
    EXPECT_EQ(converted.description(), failure->what());
  }
}
