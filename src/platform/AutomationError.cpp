#include "platform/AutomationError.h"

#include <sstream>

namespace halcyra {

std::string platform_error::Description(std::int32_t number) {
  switch (number) {
    case kOverflow:
      return "Overflow";
    case kDivisionByZero:
      return "Division by zero";
    case kTypeMismatch:
      return "Type mismatch";
    case kFileNotFound:
      return "File not found";
    case kDiskFull:
      return "Disk full";
    case kPermissionDenied:
      return "Permission denied";
    case kPathFileAccess:
      return "Path/File access error";
    case kPathNotFound:
      return "Path not found";
    case kObjectNotSet:
      return "Object variable or With block variable not set";
    case kCannotCreateObject:
      return "ActiveX component can't create object";
    case kNoCurrentRecord:
      return "Either BOF or EOF is True, or the current record has been deleted. "
             "Requested operation requires a current record.";
    default:
      return {};
  }
}

AutomationError::AutomationError(std::int32_t number, std::string source, std::string description)
    : number_(number), source_(std::move(source)), description_(std::move(description)) {
  Refresh();
}

AutomationError& AutomationError::AppendSource(const std::string& operation) {
  source_ += "->" + operation;
  Refresh();
  return *this;
}

AutomationError& AutomationError::AppendLine(const std::string& step) {
  description_ += ", line: " + step;
  Refresh();
  return *this;
}

void AutomationError::Refresh() {
  std::ostringstream text;
  text << description_ << " (error " << number_;
  if (number_ < 0) text << " / 0x" << std::hex << static_cast<std::uint32_t>(number_);
  text << ", source " << source_ << ")";
  what_ = text.str();
}

void RaisePlatformError(std::int32_t number, const std::string& source, const std::string& detail) {
  std::string description = platform_error::Description(number);
  if (!detail.empty()) description += ": " + detail;
  throw AutomationError(number, source, description);
}

}  // namespace halcyra
