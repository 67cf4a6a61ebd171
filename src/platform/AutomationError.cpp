#include "platform/AutomationError.h"

#include <sstream>

namespace halcyra::platform {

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

void RaisePlatformError(const ErrorNumber& error, const std::string& source,
                        const std::string& detail) {
  std::string description(error.text);
  if (!detail.empty()) description += ": " + detail;
  throw AutomationError(error.number, source, description);
}

AutomationError AsAutomationError(const std::exception& error, const std::string& source) {
  if (const auto* automation = dynamic_cast<const AutomationError*>(&error)) return *automation;
  return {kPathFileAccess.number, source, error.what()};
}

}  // namespace halcyra::platform
