#include "x12utils/EnvelopeChecks.h"

#include <algorithm>

namespace halcyra::x12utils::guide {
namespace {

// A whole number of up to nine digits; 0 for anything else.
std::size_t Number(std::string_view text) {
  std::size_t number = 0;
  if (text.empty() || text.size() > 9) return 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + static_cast<std::size_t>(c - '0');
  }
  return number;
}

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
      level = first.elements[2].value.codes->First();
      parent_level_[level] = parent;
    }
    AddParentLevels(*item.loop, level);
  }
}

void EnvelopeChecks::Segment(const CompiledLoop* loop, const X12Segment& segment, ProblemLog& log) {
  const SegmentKey key = segment.key;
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
  const std::string_view number = segment.Element(1).Text(), parent = segment.Element(2).Text(),
                         level = segment.Element(3).Text();
  if (Number(number) != last_hl_ + 1 || number.front() == '0')
    log.Add("HL01", "is " + std::string(number) + ", not " + std::to_string(last_hl_ + 1));
  // One wrong number is one problem: the next is counted on from it.
  last_hl_ = Number(number);
  const auto expected = parent_level_.find(level);
  if (!parent.empty() && expected != parent_level_.end() && !expected->second.empty()) {
    const Level* found = LevelNumbered(Number(parent));
    if (!found)
      log.Add("HL02", "'" + std::string(parent) + "' names no earlier HL");
    else if (found->code != expected->second)
      log.Add("HL02", "names HL " + std::string(parent) + " of level " + found->code + "; level " +
                          std::string(level) + " stands under level " + expected->second);
    else if (!found->children)
      log.Add("HL02", "names HL " + std::string(parent) + ", whose HL04 says it has no children");
  }
  levels_.push_back({last_hl_, std::string(level), segment.Element(4).Text() != "0"});
}

// HLs are numbered 1, 2, 3...: the level is at its number's place unless a number
// was wrong.
const EnvelopeChecks::Level* EnvelopeChecks::LevelNumbered(std::size_t number) const {
  if (number == 0) return nullptr;
  if (number <= levels_.size() && levels_[number - 1].number == number) return &levels_[number - 1];
  const auto found = std::find_if(levels_.begin(), levels_.end(),
                                  [&](const Level& level) { return level.number == number; });
  return found == levels_.end() ? nullptr : &*found;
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
