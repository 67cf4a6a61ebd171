// The 999 reader: the guide's shape, checked before anything is believed.
#include "sync/FunctionalAcknowledgement.h"

#include <algorithm>

#include "platform/Text.h"
#include "sync/AcknowledgementSegments.h"

namespace halcyra::sync {
namespace {

using acknowledgement::Malformed;
using acknowledgement::Segment;
using acknowledgement::SegmentCursor;

const std::vector<std::string> kSetStatuses = {"A", "E", "M", "R", "W", "X"};
const std::vector<std::string> kGroupStatuses = {"A", "E", "M", "P", "R", "W", "X"};

bool OneOf(const std::string& value, const std::vector<std::string>& values) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// The non-empty elements from `first` on.
std::vector<std::string> CodesFrom(const Segment& segment, std::size_t first) {
  std::vector<std::string> codes;
  for (std::size_t i = first; i < segment.elements.size(); ++i)
    if (!segment[i].empty()) codes.push_back(segment[i]);
  return codes;
}

SegmentFault ReadSegmentFault(SegmentCursor& cursor) {
  const Segment& ik3 = cursor.Take("IK3");
  if (ik3[1].empty() || ik3[2].empty()) throw Malformed("IK3 without segment ID or position");
  SegmentFault fault{ik3[1], ik3[2], ik3[3], ik3[4], {}};
  while (cursor.PeekId() == "CTX") cursor.TakeAny();
  while (cursor.PeekId() == "IK4") {
    const Segment& ik4 = cursor.TakeAny();
    if (ik4[1].empty() || ik4[3].empty()) throw Malformed("IK4 without position or code");
    fault.elements.push_back({ik4[1], ik4[2], ik4[3], ik4[4]});
    while (cursor.PeekId() == "CTX") cursor.TakeAny();
  }
  return fault;
}

SetAcknowledgement ReadSet(SegmentCursor& cursor) {
  const Segment& ak2 = cursor.Take("AK2");
  if (ak2[1].empty() || ak2[2].empty()) throw Malformed("AK2 without set code or control number");
  SetAcknowledgement set{ak2[1], ak2[2], "", {}, {}};
  while (cursor.PeekId() == "IK3") set.faults.push_back(ReadSegmentFault(cursor));
  if (cursor.PeekId() != "IK5") throw Malformed("the AK2 of set " + set.control + " has no IK5");
  const Segment& ik5 = cursor.TakeAny();
  if (!OneOf(ik5[1], kSetStatuses)) throw Malformed("IK501 \"" + ik5[1] + "\" is no status");
  set.status = ik5[1];
  set.codes = CodesFrom(ik5, 2);
  if (set.status != "A" && set.faults.empty() && set.codes.empty())
    throw Malformed("set " + set.control + " is " + set.status + " without a reason");
  return set;
}

void ReadGroupStatus(const Segment& ak9, FunctionalAcknowledgement& ack) {
  if (!OneOf(ak9[1], kGroupStatuses)) throw Malformed("AK901 \"" + ak9[1] + "\" is no status");
  ack.status = ak9[1];
  ack.included = acknowledgement::CountOf(ak9[2], "AK902");
  ack.received = acknowledgement::CountOf(ak9[3], "AK903");
  ack.accepted = acknowledgement::CountOf(ak9[4], "AK904");
  ack.codes = CodesFrom(ak9, 5);
}

// AK9's counts against each other, its code and the sets listed.
void CheckCounts(const FunctionalAcknowledgement& ack) {
  if (ack.accepted > ack.received || ack.received > ack.included)
    throw Malformed("AK9 counts do not add up: " + std::to_string(ack.included) + " included, " +
                    std::to_string(ack.received) + " received, " + std::to_string(ack.accepted) +
                    " accepted");
  const long listed = static_cast<long>(ack.sets.size());
  const long rejected = static_cast<long>(ack.RejectedSets().size());
  if (listed > ack.received) throw Malformed("more AK2 loops than sets received");
  if (listed == ack.received && ack.received - rejected != ack.accepted)
    throw Malformed("AK904 says " + std::to_string(ack.accepted) + " accepted, the AK2 loops " +
                    std::to_string(ack.received - rejected));
  const bool all = ack.accepted == ack.received;
  const bool none = ack.accepted == 0;
  if ((ack.status == "A" || ack.status == "E") && (!all || rejected > 0))
    throw Malformed("AK901 " + ack.status + " with rejected sets");
  if (ack.status == "P" && (all || none))
    throw Malformed("AK901 P needs some sets accepted and some rejected");
  if (ack.GroupRejected() && !none) throw Malformed("AK901 " + ack.status + " with sets accepted");
}

void ReadHeader(SegmentCursor& cursor, FunctionalAcknowledgement& ack) {
  const Segment& isa = cursor.Take("ISA");
  ack.control_number = isa[13];
  ack.sender = platform::Trim(isa[6], " ");
  ack.receiver = platform::Trim(isa[8], " ");
  const Segment& gs = cursor.Take("GS");
  if (gs[1] != "FA") throw Malformed("GS01 \"" + gs[1] + "\" is no functional acknowledgement");
  ack.date = gs[4];
  ack.time = gs[5];
}

}  // namespace

bool SetAcknowledgement::Rejected() const {
  return status != "A" && status != "E";
}

bool FunctionalAcknowledgement::GroupRejected() const {
  return status != "A" && status != "E" && status != "P";
}

std::vector<std::string> FunctionalAcknowledgement::RejectedSets() const {
  std::vector<std::string> rejected;
  for (const SetAcknowledgement& set : sets)
    if (set.Rejected()) rejected.push_back(set.control);
  return rejected;
}

bool FunctionalAcknowledgement::HasErrors() const {
  if (status != "A") return true;
  return std::any_of(sets.begin(), sets.end(),
                     [](const SetAcknowledgement& set) { return set.status != "A"; });
}

FunctionalAcknowledgement ReadFunctionalAcknowledgement(const std::vector<std::string>& segments) {
  const acknowledgement::Segments split = acknowledgement::Split(segments);
  SegmentCursor cursor(split);
  FunctionalAcknowledgement ack;
  ReadHeader(cursor, ack);
  const std::size_t st_index = cursor.Taken();
  const Segment& st = cursor.Take("ST");
  if (st[1] != "999") throw Malformed("ST01 \"" + st[1] + "\" is no 999");
  if (cursor.PeekId() != "AK1") throw Malformed("the 999 has no AK1");
  const Segment& ak1 = cursor.TakeAny();
  if (ak1[1].empty() || ak1[2].empty()) throw Malformed("AK1 without group code or number");
  ack.group_control = ak1[2];
  ack.group_version = ak1[3];
  while (cursor.PeekId() == "AK2") ack.sets.push_back(ReadSet(cursor));
  if (cursor.PeekId() == "IK3" || cursor.PeekId() == "IK4" || cursor.PeekId() == "IK5")
    throw Malformed(cursor.PeekId() + " outside an AK2 loop");
  if (cursor.PeekId() != "AK9") throw Malformed("the 999 has no AK9");
  ReadGroupStatus(cursor.TakeAny(), ack);
  CheckCounts(ack);
  acknowledgement::CheckTrailers(cursor, st, st_index);
  return ack;
}

}  // namespace halcyra::sync
