#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace halcyra {

// The base of the components' own error numbers (vbObjectError).
inline constexpr std::int32_t kAutomationErrorBase = static_cast<std::int32_t>(0x80040000u);

constexpr std::int32_t ComponentError(std::int32_t offset) {
  return kAutomationErrorBase + offset;
}

// Well-known numbers of errors the platform itself raises.
namespace platform_error {
inline constexpr std::int32_t kOverflow = 6;
inline constexpr std::int32_t kDivisionByZero = 11;
inline constexpr std::int32_t kTypeMismatch = 13;
inline constexpr std::int32_t kFileNotFound = 53;
inline constexpr std::int32_t kDiskFull = 61;
inline constexpr std::int32_t kPermissionDenied = 70;
inline constexpr std::int32_t kPathFileAccess = 75;
inline constexpr std::int32_t kPathNotFound = 76;
inline constexpr std::int32_t kObjectNotSet = 91;
inline constexpr std::int32_t kCannotCreateObject = 429;
inline constexpr std::int32_t kNoCurrentRecord = 3021;

// The platform's plain description of one of the numbers above ("" when unknown).
std::string Description(std::int32_t number);
}  // namespace platform_error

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

// Raises one of the platform's well-known errors with its plain description,
// followed by ": " and the detail when one is given.
[[noreturn]] void RaisePlatformError(std::int32_t number, const std::string& source,
                                     const std::string& detail = {});

}  // namespace halcyra
