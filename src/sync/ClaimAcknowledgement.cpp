// The 277CA reader: hierarchical levels, claims and their status composites.
#include "sync/ClaimAcknowledgement.h"

#include <map>
#include <optional>

#include "sync/AcknowledgementSegments.h"

namespace halcyra::sync {
namespace {

using acknowledgement::Malformed;
using acknowledgement::Segment;
using acknowledgement::SegmentCursor;

// Where the reader is: the HL levels seen (by HL01) and the level being read.
struct Levels {
  std::map<std::string, std::string> kinds;  // HL01 -> HL03
  std::string current;                       // HL03 of the level being read
  bool submitter_trace = false;
  std::optional<long> accepted_count;  // QTY*90
  std::optional<long> rejected_count;  // QTY*AA
};

// The level a level's parent must be.
std::string ParentKind(const std::string& kind) {
  if (kind == "21") return "20";
  if (kind == "19") return "21";
  if (kind == "PT") return "19";
  return "";
}

ClaimStatusCode ReadComposite(const std::string& element, char separator, const char* where) {
  const std::vector<std::string> parts = acknowledgement::Components(element, separator);
  const bool category =
      parts[0].size() == 2 && parts[0][0] == 'A' && parts[0][1] >= '0' && parts[0][1] <= '8';
  if (parts.size() < 2 || parts.size() > 3 || !category || parts[1].empty())
    throw Malformed(std::string(where) + " \"" + element + "\" is not category:status");
  return {parts[0], parts[1], parts.size() == 3 ? parts[2] : ""};
}

void ReadStatus(const Segment& stc, char separator, ClaimAcknowledgement& claim) {
  claim.statuses.push_back(ReadComposite(stc[1], separator, "STC01"));
  claim.action = stc[3];
  if (!stc[10].empty()) claim.statuses.push_back(ReadComposite(stc[10], separator, "STC10"));
  if (!stc[11].empty()) claim.statuses.push_back(ReadComposite(stc[11], separator, "STC11"));
}

void OpenLevel(const Segment& hl, Levels& levels, ClaimAcknowledgementSet& set) {
  const std::string& kind = hl[3];
  if (hl[1].empty() || levels.kinds.count(hl[1]) != 0)
    throw Malformed("HL01 \"" + hl[1] + "\" is missing or repeated");
  if (kind != "20" && kind != "21" && kind != "19" && kind != "PT")
    throw Malformed("HL03 \"" + kind + "\" is no level of a claim acknowledgement");
  const auto parent = levels.kinds.find(hl[2]);
  const std::string parent_kind = parent == levels.kinds.end() ? "" : parent->second;
  if (parent_kind != ParentKind(kind))
    throw Malformed("HL " + hl[1] + " (" + kind + ") is not under a level " +
                    (ParentKind(kind).empty() ? "of its own" : ParentKind(kind)));
  if (!set.claims.empty() && set.claims.back().patient_control_number.empty())
    throw Malformed("a claim level without TRN*2");
  if (!set.claims.empty() && set.claims.back().statuses.empty())
    throw Malformed("claim " + set.claims.back().patient_control_number + " has no STC");
  levels.kinds[hl[1]] = kind;
  levels.current = kind;
  if (kind == "PT") set.claims.emplace_back();
}

void ReadTrace(const Segment& trn, Levels& levels, ClaimAcknowledgementSet& set) {
  if (levels.current == "21" && trn[1] == "2") {
    if (trn[2].empty()) throw Malformed("the submitter's TRN*2 has no number");
    set.batch_control = trn[2];
    levels.submitter_trace = true;
  } else if (levels.current == "PT" && trn[1] == "2") {
    if (trn[2].empty()) throw Malformed("a claim's TRN*2 has no number");
    set.claims.back().patient_control_number = trn[2];
  }
}

void ReadQuantity(const Segment& qty, Levels& levels) {
  if (levels.current != "21") return;
  if (qty[1] == "90") levels.accepted_count = acknowledgement::CountOf(qty[2], "QTY*90");
  if (qty[1] == "AA") levels.rejected_count = acknowledgement::CountOf(qty[2], "QTY*AA");
}

void ReadReference(const Segment& ref, const Levels& levels, ClaimAcknowledgementSet& set) {
  if (levels.current != "PT") return;
  if (ref[1] == "1K") set.claims.back().payer_claim_number = ref[2];
  if (ref[1] == "D9") set.claims.back().trace = ref[2];
}

// One segment of the body between BHT and SE.
void ReadBodySegment(const Segment& segment, char separator, Levels& levels,
                     ClaimAcknowledgementSet& set) {
  const std::string& id = segment.Id();
  if (id == "HL") return OpenLevel(segment, levels, set);
  if (levels.current.empty()) throw Malformed(id + " before the first HL");
  if (id == "TRN") return ReadTrace(segment, levels, set);
  if (id == "QTY") return ReadQuantity(segment, levels);
  if (id == "REF") return ReadReference(segment, levels, set);
  if (id == "STC" && levels.current == "PT") {
    if (set.claims.back().patient_control_number.empty())
      throw Malformed("a claim's STC comes before its TRN*2");
    if (set.claims.back().statuses.empty()) ReadStatus(segment, separator, set.claims.back());
  }
}

void CheckClaims(const Levels& levels, const ClaimAcknowledgementSet& set) {
  if (!levels.submitter_trace) throw Malformed("the submitter's level has no TRN*2");
  if (!set.claims.empty() && set.claims.back().patient_control_number.empty())
    throw Malformed("a claim level without TRN*2");
  if (!set.claims.empty() && set.claims.back().statuses.empty())
    throw Malformed("claim " + set.claims.back().patient_control_number + " has no STC");
  long accepted = 0;
  for (const ClaimAcknowledgement& claim : set.claims)
    accepted += claim.Outcome() == ClaimOutcome::kAccepted ? 1 : 0;
  const long rejected = static_cast<long>(set.claims.size()) - accepted;
  if (levels.accepted_count.value_or(0) != accepted ||
      levels.rejected_count.value_or(0) != rejected)
    throw Malformed("QTY counts " + std::to_string(levels.accepted_count.value_or(0)) +
                    " accepted, " + std::to_string(levels.rejected_count.value_or(0)) +
                    " rejected do not add up to the claims listed (" + std::to_string(accepted) +
                    " accepted, " + std::to_string(rejected) + " rejected)");
}

}  // namespace

ClaimOutcome ClaimAcknowledgement::Outcome() const {
  const ClaimStatusCode& first = statuses.front();
  if (first.category == "A1" || first.category == "A2" || action == "WQ")
    return ClaimOutcome::kAccepted;
  // Forwarded on or split on acceptance: both entered adjudication.
  if (first.category == "A0" || first.category == "A5") return ClaimOutcome::kAccepted;
  if (first.category == "A3" && first.status == "78") return ClaimOutcome::kDuplicate;
  return ClaimOutcome::kRejected;
}

ClaimAcknowledgementSet ReadClaimAcknowledgement(const std::vector<std::string>& segments) {
  const acknowledgement::Segments split = acknowledgement::Split(segments);
  SegmentCursor cursor(split);
  ClaimAcknowledgementSet set;
  set.control_number = cursor.Take("ISA")[13];
  const Segment& gs = cursor.Take("GS");
  if (gs[1] != "HN") throw Malformed("GS01 \"" + gs[1] + "\" is no claim acknowledgement");
  const std::size_t st_index = cursor.Taken();
  const Segment& st = cursor.Take("ST");
  if (st[1] != "277") throw Malformed("ST01 \"" + st[1] + "\" is no 277");
  set.reference = cursor.Take("BHT")[3];
  Levels levels;
  while (!cursor.AtEnd() && cursor.PeekId() != "SE")
    ReadBodySegment(cursor.TakeAny(), split.component, levels, set);
  CheckClaims(levels, set);
  acknowledgement::CheckTrailers(cursor, st, st_index);
  return set;
}

}  // namespace halcyra::sync
