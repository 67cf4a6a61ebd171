#include "x12utils/EnvelopeChecks.h"

#include <cstdlib>

namespace halcyra::x12utils::guide {
namespace {

constexpr SegmentKey kHL = KeyOf("HL");
constexpr SegmentKey kISA = KeyOf("ISA");
constexpr SegmentKey kGS = KeyOf("GS");
constexpr SegmentKey kST = KeyOf("ST");
constexpr SegmentKey kSE = KeyOf("SE");
constexpr SegmentKey kGE = KeyOf("GE");
constexpr SegmentKey kIEA = KeyOf("IEA");

}  // namespace

EnvelopeChecks::EnvelopeChecks(const CompiledGuide& guide) {
  AddParentLevels(guide.Interchange(), "");
}

// Each HL loop's level codes (its HL03 key) stand under the nearest HL loop above it.
void EnvelopeChecks::AddParentLevels(const CompiledLoop& loop, const std::string& parent) {
  for (const CompiledItem& item : loop.items) {
    if (!item.loop) continue;
    std::string level = parent;
    const CompiledSegment& first = *item.segment;
    if (first.key == kHL && first.key_element == 3) {
      level = first.elements[2].value.codes.First();
      parent_level_[level] = parent;
    }
    AddParentLevels(*item.loop, level);
  }
}

void EnvelopeChecks::Segment(const CompiledLoop* loop, const X12Segment& segment, ProblemLog& log) {
  const SegmentKey key = KeyOf(segment.Id());
  if (in_transaction_) ++segments_;
  if (key == kISA) {
    interchange_control_ = segment.Element(13).Text();
  } else if (key == kGS) {
    ++groups_;
    transactions_ = 0;
    group_control_ = segment.Element(6).Text();
  } else if (key == kST) {
    ++transactions_;
    in_transaction_ = true;
    segments_ = 1;
    transaction_control_ = segment.Element(2).Text();
    levels_.clear();
    last_hl_ = 0;
  } else if (key == kHL && loop) {
    Hierarchy(segment, log);
  } else if (key == kSE || key == kGE || key == kIEA) {
    Trailer(segment, log);
  }
}

void EnvelopeChecks::Hierarchy(const X12Segment& segment, ProblemLog& log) {
  const std::string number(segment.Element(1).Text()), parent(segment.Element(2).Text()),
      level(segment.Element(3).Text());
  if (number != std::to_string(last_hl_ + 1))
    log.Add("HL01", "is " + number + ", not " + std::to_string(last_hl_ + 1));
  last_hl_ = std::atol(number.c_str());
  const auto expected = parent_level_.find(level);
  if (!parent.empty() && expected != parent_level_.end() && !expected->second.empty()) {
    const auto found = levels_.find(parent);
    if (found == levels_.end())
      log.Add("HL02", "'" + parent + "' names no earlier HL");
    else if (found->second.code != expected->second)
      log.Add("HL02", "names HL " + parent + " of level " + found->second.code + "; level " +
                          level + " stands under level " + expected->second);
    else if (!found->second.children)
      log.Add("HL02", "names HL " + parent + ", whose HL04 says it has no children");
  }
  levels_[number] = {level, segment.Element(4).Text() != "0"};
}

void EnvelopeChecks::Trailer(const X12Segment& segment, ProblemLog& log) {
  const std::string_view id = segment.Id();
  const std::string_view count = segment.Element(1).Text(), control = segment.Element(2).Text();
  if (id == "SE") {
    if (count != std::to_string(segments_))
      log.Add("SE01", "says " + std::string(count) + " segments, the transaction set has " +
                          std::to_string(segments_));
    if (control != transaction_control_) log.Add("SE02", "is not ST02 " + transaction_control_);
    in_transaction_ = false;
  } else if (id == "GE") {
    if (count != std::to_string(transactions_))
      log.Add("GE01", "says " + std::string(count) + " transaction sets, the group has " +
                          std::to_string(transactions_));
    if (control != group_control_) log.Add("GE02", "is not GS06 " + group_control_);
  } else {
    if (count != std::to_string(groups_))
      log.Add("IEA01", "says " + std::string(count) + " functional groups, the interchange has " +
                           std::to_string(groups_));
    if (control != interchange_control_) log.Add("IEA02", "is not ISA13 " + interchange_control_);
  }
}

}  // namespace halcyra::x12utils::guide
