#include "X12Envelope.h"

#include <cstdio>

namespace clearinghouse_sim {
namespace {

std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

}  // namespace

std::string ControlNumberText(long number) {
  char text[24];
  std::snprintf(text, sizeof text, "%09ld", number);
  return text;
}

std::string IsaSegment(const InterchangeHeader& header) {
  const bool v5010 = header.edition == X12Edition::k5010;
  return "ISA*00*" + std::string(10, ' ') + "*00*" + std::string(10, ' ') + "*" +
         Padded(header.sender_qualifier, 2) + "*" + Padded(header.sender_id, 15) + "*" +
         Padded(header.receiver_qualifier, 2) + "*" + Padded(header.receiver_id, 15) + "*" +
         header.date + "*" + header.time + (v5010 ? "*^*00501*" : "*U*00401*") + header.control +
         "*0*" + header.usage + "*:";
}

std::string IeaSegment(const InterchangeHeader& header, int groups) {
  return "IEA*" + std::to_string(groups) + "*" + header.control;
}

std::string GsSegment(const GroupHeader& group) {
  return "GS*" + group.functional_id + "*" + group.sender + "*" + group.receiver + "*" +
         group.date + "*" + group.time + "*" + group.control + "*X*" + group.version;
}

std::string GeSegment(const GroupHeader& group, int sets) {
  return "GE*" + std::to_string(sets) + "*" + group.control;
}

std::string SeSegment(const std::vector<std::string>& segments, std::size_t set_start,
                      const std::string& control) {
  // SE01 counts ST through SE.
  return "SE*" + std::to_string(segments.size() - set_start + 1) + "*" + control;
}

std::string CleanX12Value(const std::string& value) {
  std::string clean = value;
  for (char& c : clean)
    if (c == '*' || c == ':' || c == '^' || c == '~' || c == '\r' || c == '\n') c = ' ';
  return clean;
}

void WriteX12Message(halcyra::connector::envelope::QvlEnvelope& envelope,
                     const std::vector<std::string>& segments, const std::string& control,
                     const std::string& user, const std::string& date_time) {
  envelope.Header().SetMsgDocID("0");
  envelope.Header().SetMsgDateTime(date_time);
  envelope.Header().SetMsgUserName(user);
  envelope.Header().SetMsgControlNumber(control);
  envelope.Body().SetBodyRowDelimiter("~");
  std::size_t size = 0;
  for (const auto& text : segments) {
    envelope.Body().AddSegment().SetSegmentText(text);
    size += text.size() + 1;
  }
  envelope.Body().SetBodySize(std::to_string(size));
}

}  // namespace clearinghouse_sim
