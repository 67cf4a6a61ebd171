#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "platform/ErrorNumbers.h"

namespace halcyra::platform {

// An automation error: number, source and description, passed up unchanged or with
// the caller's context added.
class AutomationError : public std::exception {
 public:
  AutomationError(std::int32_t number, std::string source, std::string description);

  const char* what() const noexcept override { return what_.c_str(); }
  std::int32_t number() const { return number_; }
  const std::string& source() const { return source_; }
  const std::string& description() const { return description_; }

  // Appends "->" and the operation name to the source.
  AutomationError& AppendSource(const std::string& operation);
  // Appends ", line: " and the step to the description.
  AutomationError& AppendLine(const std::string& step);

 private:
  void Refresh();

  std::int32_t number_;
  std::string source_;
  std::string description_;
  std::string what_;
};

// Raises a catalogued error with its text, followed by ": " and the detail when one
// is given.
[[noreturn]] void RaisePlatformError(const ErrorNumber& error, const std::string& source,
                                     const std::string& detail = {});

// Any failure as an automation error: an automation error as it is; any other (the
// file system's, memory) as a path/file access error from `source` with its message.
AutomationError AsAutomationError(const std::exception& error, const std::string& source);

}  // namespace halcyra::platform
