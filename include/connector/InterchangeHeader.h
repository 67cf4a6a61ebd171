#pragma once

#include <optional>
#include <string>
#include <vector>

namespace halcyra::connector {

namespace envelope {
class QvlSegments;
}  // namespace envelope

// The head of the interchange a received envelope carries: its ISA, then either a
// TA1 (the interchange acknowledgement) or a GS and the first ST. Every segment is
// split at the ISA's element separator, its fourth character ("*" when the ISA is
// shorter). An element the segment does not have reads as nullopt: whether that is
// an error is the reader's call. Plain values, copied out of the segments;
// thread-safe.
class InterchangeHeader {
 public:
  // Reads segments 1 and 2, and 3 unless 2 is a TA1; raises 9 (subscript out of
  // range) when one of them is missing.
  explicit InterchangeHeader(const envelope::QvlSegments& segments);

  bool IsAcknowledgement() const { return Element(second_, 0) == "TA1"; }

  std::optional<std::string> ControlNumber() const { return Element(isa_, 13); }  // ISA13
  std::optional<std::string> Date() const { return Element(isa_, 9); }            // ISA09
  std::optional<std::string> Time() const { return Element(isa_, 10); }           // ISA10

  // Of a TA1: the interchange acknowledged, and its date and time (TA101 to TA103).
  std::optional<std::string> AcknowledgedControlNumber() const { return Acknowledgement(1); }
  std::optional<std::string> AcknowledgedDate() const { return Acknowledgement(2); }
  std::optional<std::string> AcknowledgedTime() const { return Acknowledgement(3); }

  // Otherwise: the application receiver (GS03) and the transaction set (ST01).
  std::optional<std::string> ApplicationReceiver() const { return Group(3); }
  std::optional<std::string> TransactionSet() const { return Element(third_, 1); }

 private:
  using Elements = std::vector<std::string>;
  static std::optional<std::string> Element(const Elements& elements, std::size_t index);
  std::optional<std::string> Acknowledgement(std::size_t index) const;
  std::optional<std::string> Group(std::size_t index) const;

  Elements isa_;
  Elements second_;
  Elements third_;  // empty for a TA1
};

}  // namespace halcyra::connector
