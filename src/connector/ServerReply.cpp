/*
 * Reads a server reply into a pugixml document and takes its status from the root's EC and ED
 * attributes. EC must be a decimal number; values above the signed 32-bit range wrap as unsigned
 * ones, and only 0 counts as success.
 */
#include "connector/ServerReply.h"

#include <limits>

namespace halcyra::connector {
namespace {

// Decimal digits with an optional sign and blanks around; false for anything else.
bool ParseCode(const std::string& text, std::int32_t& number) {
  std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return false;
  std::size_t end = text.find_last_not_of(" \t") + 1;
  bool negative = false;
  // Takes one optional sign; "-" makes the value negative.
  if (text[begin] == '-' || text[begin] == '+') negative = text[begin++] == '-';
  if (begin == end) return false;
  long long value = 0;
  for (std::size_t i = begin; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
    // The cap keeps value within the unsigned 32-bit range, so long digit strings cannot overflow.
    if (value > std::numeric_limits<std::uint32_t>::max()) return false;
  }
  if (negative) value = -value;
  // Codes are often written as unsigned 32-bit numbers (2147745792 = 0x80040000).
  if (value > std::numeric_limits<std::int32_t>::max()) value -= 1LL << 32;
  // "-5" passes, while "-3000000000" is rejected.
  if (value < std::numeric_limits<std::int32_t>::min()) return false;
  number = static_cast<std::int32_t>(value);
  return true;
}

bool StartsWithMarkup(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  // Empty or blank text counts as markup.
  return first == std::string::npos || text[first] == '<';
}

}  // namespace

ServerReplyStatus ServerReplyStatus::Of(const pugi::xml_node& root) {
  ServerReplyStatus status;
  status.description = root.attribute("ED").value();
  pugi::xml_attribute code = root.attribute("EC");
  status.code = code.value();
  status.stated = !code.empty();
  // Absent or blank: nothing to report.
  if (status.code.find_first_not_of(" \t") == std::string::npos) return status;
  status.numeric = ParseCode(status.code, status.number);
  status.success = status.numeric && status.number == 0;
  return status;
}

ServerReply::ServerReply(const std::string& text, unsigned options)
    : result_(document_.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8)) {
  // The reply is XML when it parsed, or lacked only a root element, and its first non-blank
  // character is "<".
  xml_ = (result_ || result_.status == pugi::status_no_document_element) && StartsWithMarkup(text);
}

std::string ServerReply::ParseError() const {
  // Empty when Root() gives a node; otherwise pugixml's description of the load result.
  return Root() ? std::string() : std::string(result_.description());
}

}  // namespace halcyra::connector
