#include "Acknowledgements.h"

#include <string_view>

#include "X12Envelope.h"
#include "connector/envelope/QvlEnvelope.h"
#include "platform/LocalTime.h"

namespace clearinghouse_sim {
namespace {

using halcyra::platform::LocalTimeText;

// A value of the submitted document, safe to write into our interchanges.
std::string Value(const pugi::xml_node& segment, const char* name) {
  return CleanX12Value(segment.attribute(name).as_string());
}

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

struct Interchange {
  std::string isa;
  std::string iea;
  std::string control;
};

// Our interchange header back to the submitter: sender and receiver swapped.
Interchange Header(const pugi::xml_node& isa, long control_number, int groups) {
  InterchangeHeader header;
  header.sender_qualifier = Value(isa, "ISA07");
  header.sender_id = Trimmed(Value(isa, "ISA08"));
  header.receiver_qualifier = Value(isa, "ISA05");
  header.receiver_id = Trimmed(Value(isa, "ISA06"));
  header.date = LocalTimeText("%y%m%d");
  header.time = LocalTimeText("%H%M");
  header.control = ControlNumberText(control_number);
  if (!Value(isa, "ISA15").empty()) header.usage = Value(isa, "ISA15");
  return {IsaSegment(header), IeaSegment(header, groups), header.control};
}

std::string Envelope(const std::vector<std::string>& segments, const std::string& control,
                     const std::string& user) {
  halcyra::connector::envelope::QvlEnvelope envelope;
  WriteX12Message(envelope, segments, control, user, LocalTimeText("%Y%m%d %H:%M:%S"));
  return envelope.EnvelopeXML();
}

}  // namespace

std::vector<std::string> AcknowledgementEnvelopes(const pugi::xml_node& document,
                                                  long control_number) {
  pugi::xml_node isa = document.child("ISA");
  const std::string acknowledged = Value(isa, "ISA13");
  if (acknowledged.empty()) return {};
  const std::string user = document.attribute("UserName").as_string();

  Interchange ta1 = Header(isa, control_number, 0);
  std::vector<std::string> ta1_segments = {
      ta1.isa,
      "TA1*" + acknowledged + "*" + Value(isa, "ISA09") + "*" + Value(isa, "ISA10") + "*A*000",
      ta1.iea};

  Interchange fa = Header(isa, control_number + 1, 1);
  pugi::xml_node gs = document.child("GS");
  const std::string group = std::to_string(control_number + 1);
  std::vector<std::string> fa_segments = {
      fa.isa,
      GsSegment({"FA", Value(gs, "GS03"), Value(gs, "GS02"), LocalTimeText("%Y%m%d"),
                 LocalTimeText("%H%M"), group, "004010"}),
      "ST*997*0001", "AK1*" + Value(gs, "GS01") + "*" + Value(gs, "GS06")};
  int sets = 0;
  for (pugi::xpath_node st : document.select_nodes("//ST")) {
    ++sets;
    fa_segments.push_back("AK2*" + Value(st.node(), "ST01") + "*" + Value(st.node(), "ST02"));
    fa_segments.push_back("AK5*A");
  }
  const std::string count = std::to_string(sets);
  fa_segments.push_back("AK9*A*" + count + "*" + count + "*" + count);
  fa_segments.push_back(SeSegment(fa_segments, 2, "0001"));
  fa_segments.push_back("GE*1*" + group);
  fa_segments.push_back(fa.iea);

  return {Envelope(ta1_segments, ta1.control, user), Envelope(fa_segments, fa.control, user)};
}

}  // namespace clearinghouse_sim
