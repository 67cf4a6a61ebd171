#pragma once

#include <string>
#include <vector>

#include "connector/envelope/QvlEnvelope.h"

namespace clearinghouse_sim {

// The X12 envelope of every interchange the clearinghouse writes back (acknowledgements
// and test messages): ISA/IEA, GS/GE, SE, in the 004010 or the 005010 form, and the
// message (an Envelope with MsgDocID "0") that carries the interchange to an account.
// Values are written as given: callers pass values free of separators (CleanX12Value).
// Plain functions; thread-safe.
enum class X12Edition { k4010, k5010 };

struct InterchangeHeader {
  X12Edition edition = X12Edition::k4010;
  std::string sender_qualifier;    // ISA05
  std::string sender_id;           // ISA06, padded to 15
  std::string receiver_qualifier;  // ISA07
  std::string receiver_id;         // ISA08, padded to 15
  std::string date;                // ISA09, YYMMDD
  std::string time;                // ISA10, HHMM
  std::string control;             // ISA13, nine digits
  std::string usage = "P";         // ISA15
};

// ISA13 of our control number `number`: nine digits, zero-filled.
std::string ControlNumberText(long number);

std::string IsaSegment(const InterchangeHeader& header);
std::string IeaSegment(const InterchangeHeader& header, int groups);

struct GroupHeader {
  std::string functional_id;  // GS01: "FA", "HN"
  std::string sender;         // GS02
  std::string receiver;       // GS03
  std::string date;           // GS04, CCYYMMDD
  std::string time;           // GS05, HHMM
  std::string control;        // GS06
  std::string version;        // GS08: "004010", "005010X231A1"
};

std::string GsSegment(const GroupHeader& group);
std::string GeSegment(const GroupHeader& group, int sets);
// The set's trailer; `segments` are the set's segments so far, ST first.
std::string SeSegment(const std::vector<std::string>& segments, std::size_t set_start,
                      const std::string& control);

// `value` with the separators of our interchanges (element "*", component ":",
// repetition "^", segment "~") and line breaks replaced by blanks, so a value taken
// from a posted document cannot end an element or a segment of our answer.
std::string CleanX12Value(const std::string& value);

// Fills `envelope` (a new one) as the message carrying `segments` as one interchange
// (row delimiter "~").
void WriteX12Message(halcyra::connector::envelope::QvlEnvelope& envelope,
                     const std::vector<std::string>& segments, const std::string& control,
                     const std::string& user, const std::string& date_time);

}  // namespace clearinghouse_sim
