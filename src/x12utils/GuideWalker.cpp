#include "x12utils/GuideWalker.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "x12utils/X12Values.h"

namespace halcyra::x12utils::guide {
namespace {

std::string Quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

// True when a value passes on its plain rule alone (see PlainRule); `key` when it is
// the key its segment was placed by, one of its codes then.
inline bool IsPlain(const PlainRule& plain, std::string_view text, std::uint8_t classes, bool key) {
  if (plain.max == 0 || (classes & ~plain.plain_bytes) != 0) return false;
  std::size_t length = text.size();
  if (plain.number && (classes & kDotByte) != 0) {
    const auto point = text.find('.');
    if (length < 2 || text.find('.', point + 1) != std::string_view::npos ||
        length - point - 1 > plain.most_decimals)
      return false;
    --length;  // the digits only
  }
  if (length < plain.min || length > plain.max) return false;
  if ((classes & kSpaceByte) != 0 && (text.front() == ' ' || text.back() == ' ')) return false;
  return !plain.codes || key || plain.codes->Contains(text);
}

std::string RequiredText(const CompiledCondition* condition) {
  return condition ? "is required when " + condition->says + " but missing"
                   : "is required but missing";
}

}  // namespace

GuideWalker::GuideWalker(const CompiledGuide& guide, char component_separator, ProblemLog& log,
                         GuideChecks& checks)
    : guide_(guide), component_separator_(component_separator), log_(log), checks_(checks) {}

// ---- Where a segment stands ------------------------------------------------------

bool GuideWalker::Matches(const CompiledItem& item, const X12Segment& segment) const {
  const CompiledSegment& use = *item.segment;
  if (use.key_element == 0) return true;
  const auto& key = use.elements[static_cast<std::size_t>(use.key_element - 1)].value;
  return key.codes->Contains(segment.Element(static_cast<std::size_t>(use.key_element)).Text());
}

// The nearest open loop, innermost first, that takes the segment at or after its
// cursor's position; a loop's first segment again starts a new loop, in its parent.
std::optional<GuideWalker::Place> GuideWalker::Find(const X12Segment& segment) const {
  const int id = guide_.IdIndex(segment.key);
  if (id < 0) return std::nullopt;  // no loop of the guide takes the ID
  for (int depth = depth_ - 1; depth >= 0; --depth) {
    const Frame& frame = frames_[static_cast<std::size_t>(depth)];
    const CompiledLoop& loop = *frame.loop;
    const int at = loop.by_index[static_cast<std::size_t>(id)];
    if (at < 0) continue;
    const int start = std::max(1, loop.items[static_cast<std::size_t>(frame.cursor)].group_begin);
    const CompiledLoop::Candidates& candidates = loop.by_id[static_cast<std::size_t>(at)];
    const std::string_view value =
        segment.Element(static_cast<std::size_t>(candidates.key_element)).Text();
    // An unkeyed item's code 0 is no packed code, and no code packs like a long value.
    const std::uint64_t packed = candidates.key_element == 0 ? 0
                                 : value.size() <= 7         ? CodeSet::Packed(value)
                                                             : ~std::uint64_t{0};
    for (const CompiledLoop::Candidate& candidate : candidates.items)
      if (candidate.item >= start && candidate.code == packed) return Place{depth, candidate.item};
  }
  return std::nullopt;
}

void GuideWalker::Segment(const X12Segment& segment) {
  log_.At(segment.Id(), segment.number);
  if (depth_ == 0) {
    const CompiledLoop& interchange = guide_.Interchange();
    if (segment.key == interchange.items.front().key)
      Enter(interchange, segment);
    else
      NoPlace(segment);
    return;
  }
  const auto place = Find(segment);
  if (!place) {
    NoPlace(segment);
    return;
  }
  Leave(place->depth + 1);
  Frame& frame = frames_[static_cast<std::size_t>(place->depth)];
  const auto& items = frame.loop->items;
  const CompiledItem& item = items[static_cast<std::size_t>(place->item)];
  const int passed = items[static_cast<std::size_t>(frame.cursor)].group_begin;
  if (item.group_begin != passed) CheckPassed(frame, passed, item.group_begin);
  frame.cursor = place->item;
  log_.InLoop(frame.loop->id);
  Count(frame, place->item, segment);
  if (item.loop) {
    Enter(*item.loop, segment);
    return;
  }
  CheckElements(*item.segment, segment);
  checks_.Segment(frame.loop, segment, log_);
}

void GuideWalker::Enter(const CompiledLoop& loop, const X12Segment& segment) {
  if (frames_.size() <= static_cast<std::size_t>(depth_)) frames_.emplace_back();
  Frame& frame = frames_[static_cast<std::size_t>(depth_++)];
  frame.loop = &loop;
  frame.cursor = 0;
  frame.counts.assign(loop.items.size(), 0);
  frame.watched.assign(loop.watches.size(), std::string());
  frame.missing.clear();
  frame.hinted.clear();
  if (loop.names_item) {
    claim_depth_ = static_cast<std::size_t>(depth_);
    log_.ForClaim(std::string(
        segment.Element(static_cast<std::size_t>(guide_.Source().item_element)).Text()));
  }
  log_.InLoop(loop.id);
  Count(frame, 0, segment);
  CheckElements(*loop.items.front().segment, segment);
  checks_.Segment(&loop, segment, log_);
}

void GuideWalker::Count(Frame& frame, int item, const X12Segment& segment) {
  std::uint16_t& count = frame.counts[static_cast<std::size_t>(item)];
  if (count < UINT16_MAX) ++count;
  const CompiledItem& entry = frame.loop->items[static_cast<std::size_t>(item)];
  if (entry.max < UINT16_MAX && count == entry.max + 1) {
    const std::string times = entry.max == 1 ? "once" : std::to_string(entry.max) + " times";
    if (entry.loop)
      log_.Add("", "loop " + entry.loop->id + " (" + entry.loop->name + ") repeats; loop " +
                       frame.loop->id + " allows it " + times);
    else
      log_.Add("",
               "repeats; loop " + frame.loop->id + " allows " + entry.segment->name + " " + times);
  }
  const auto& watches = frame.loop->watches;
  if (count != 1 || watches.empty()) return;
  for (std::size_t slot = 0; slot < watches.size(); ++slot)
    if (watches[slot].item == item)
      frame.watched[slot] = segment.Element(static_cast<std::size_t>(watches[slot].element)).Text();
}

// Leaves the open loops from `depth` in, innermost first.
void GuideWalker::Leave(int depth) {
  while (depth_ > depth) {
    Frame& frame = frames_[static_cast<std::size_t>(depth_ - 1)];
    const auto& items = frame.loop->items;
    CheckPassed(frame, items[static_cast<std::size_t>(frame.cursor)].group_begin,
                static_cast<int>(items.size()));
    checks_.LoopEnd(*frame.loop, log_);
    if (claim_depth_ == static_cast<std::size_t>(depth_)) {
      claim_depth_ = 0;
      log_.ForClaim({});
    }
    --depth_;
  }
}

// The items of positions [from, to) are passed: each required one must have come. A
// loop an unplaced segment was said to belong in is not reported again.
void GuideWalker::CheckPassed(Frame& frame, int from, int to) {
  const auto& items = frame.loop->items;
  // Item 0 opened the loop, so it has come; a loop of one segment has nothing to check.
  const int first = std::max(from, 1);
  if (first >= to) return;
  for (int i = items[static_cast<std::size_t>(first)].next_checked; i < to;
       i = i + 1 < static_cast<int>(items.size())
               ? items[static_cast<std::size_t>(i) + 1].next_checked
               : to) {
    const CompiledItem& item = items[static_cast<std::size_t>(i)];
    if (frame.counts[static_cast<std::size_t>(i)] > 0 || !Required(item) ||
        std::find(frame.hinted.begin(), frame.hinted.end(), i) != frame.hinted.end())
      continue;
    frame.missing.emplace_back(i, log_.Count());
    if (item.loop)
      log_.AddAt(frame.loop->id, Identified(item.segment->id, item.segment), "",
                 "loop " + item.loop->id + " (" + item.loop->name + ") " +
                     RequiredText(item.required_when));
    else
      log_.AddAt(frame.loop->id, item.segment->id, "",
                 item.segment->name + " " + RequiredText(item.required_when));
  }
}

bool GuideWalker::Required(const CompiledItem& item) const {
  return item.usage == Usage::kRequired ||
         (item.required_when && Holds(*item.required_when, nullptr));
}

void GuideWalker::End() {
  Leave(0);
  checks_.End(log_);
}

// ---- A segment with no place -----------------------------------------------------

void GuideWalker::NoPlace(const X12Segment& segment) {
  if (depth_ > 0) log_.InLoop(frames_[static_cast<std::size_t>(depth_ - 1)].loop->id);
  const CompiledSegment* spec = guide_.Unplaced(segment.Id());
  // A run of segments without a place is one problem: its first segment's.
  const bool continues =
      unplaced_run_ > 0 && segment.number == last_unplaced_ + 1 && unplaced_index_ < log_.Count();
  last_unplaced_ = segment.number;
  if (continues) {
    const std::size_t after = unplaced_run_++;
    log_.Problem(unplaced_index_).what =
        unplaced_what_ + " (and the " +
        (after == 1 ? std::string("segment") : std::to_string(after) + " segments") + " after it)";
  } else {
    unplaced_run_ = 1;
    ReportUnplaced(segment, spec);
    if (spec) CheckElements(*spec, segment);
  }
  checks_.Segment(nullptr, segment, log_);
}

std::string GuideWalker::Identified(std::string_view id, const CompiledSegment* use) const {
  std::string text(id);
  if (use && use->key_element > 0) {
    const CodeSet* codes =
        use->elements[static_cast<std::size_t>(use->key_element - 1)].value.codes;
    if (codes) text += "*" + codes->First();
  }
  return text;
}

void GuideWalker::AddUnplaced(std::string what) {
  unplaced_index_ = log_.Count();
  unplaced_what_ = what;
  log_.Add("", std::move(what));
}

// Says why the segment has no place: out of the order of the loop it stands in (its
// segment passed already, perhaps reported missing then), the segment of a loop whose
// first segment is missing, or foreign to where it stands.
void GuideWalker::ReportUnplaced(const X12Segment& segment, const CompiledSegment* spec) {
  const std::string shown =
      std::string(segment.Id()) +
      (segment.elements.size() > 1 ? "*" + std::string(segment.elements[1].Text()) : "");
  if (!spec) {
    AddUnplaced(Quoted(segment.Id()) + " is not a segment of the " + guide_.Source().transaction +
                " guide " + guide_.Source().version);
    return;
  }
  if (depth_ == 0) {
    AddUnplaced(shown + " comes before the interchange header ISA");
    return;
  }
  Frame& top = frames_[static_cast<std::size_t>(depth_ - 1)];
  const auto& items = top.loop->items;
  const SegmentKey key = segment.key;
  const CompiledItem& at = items[static_cast<std::size_t>(top.cursor)];
  const std::string after = at.loop ? "loop " + at.loop->id : at.segment->id;
  for (const CompiledItem& item : items) {
    const int element = item.segment->key_element;
    if (item.key == key && element > 0 &&
        segment.Element(static_cast<std::size_t>(element)).Empty()) {
      AddUnplaced(shown + " has no place after " + after + ": its " +
                  ProblemLog::ElementName(segment.Id(), element) +
                  ", which tells what the segment is, is empty");
      return;
    }
  }
  for (int i = 1; i < at.group_begin; ++i) {
    const CompiledItem& item = items[static_cast<std::size_t>(i)];
    if (item.loop || item.key != key || !Matches(item, segment)) continue;
    std::string what =
        shown + " is out of order: in loop " + top.loop->id + " it comes before " + after;
    for (const auto& [missing, index] : top.missing) {
      if (missing != i) continue;
      X12Problem& problem = log_.Problem(index);
      problem.segment = ProblemLog::Label(segment.Id(), segment.number);
      problem.what = what;
      unplaced_index_ = index;
      unplaced_what_ = std::move(what);
      return;
    }
    AddUnplaced(std::move(what));
    return;
  }
  for (int i = at.group_begin; i < static_cast<int>(items.size()); ++i) {
    const CompiledLoop* child = items[static_cast<std::size_t>(i)].loop;
    if (!child) continue;
    for (std::size_t j = 1; j < child->items.size(); ++j) {
      const CompiledItem& item = child->items[j];
      if (item.loop || item.key != key || !Matches(item, segment)) continue;
      top.hinted.push_back(i);
      AddUnplaced(shown + " has no place after " + after + ": it belongs in loop " + child->id +
                  " (" + child->name + "), which must begin with " +
                  Identified(child->items.front().segment->id, child->items.front().segment));
      return;
    }
  }
  AddUnplaced(shown + " has no place after " + after + " in loop " + top.loop->id);
}

// ---- Elements ----------------------------------------------------------------------

void GuideWalker::CheckElements(const CompiledSegment& use, const X12Segment& segment) {
  const auto& rules = use.elements;
  const int present = static_cast<int>(segment.elements.size()) - 1;
  const int defined = static_cast<int>(rules.size());
  if (segment.unterminated)
    log_.Add("", "the text ends without the segment terminator after this last segment");
  if (segment.trailing_separator)
    log_.Add("", "ends with an element separator: trailing empty elements are not allowed");
  if (present > defined)
    log_.Add(ProblemLog::ElementName(use.id, defined + 1),
             "is one element too many: " + use.id + " has " + std::to_string(defined));
  const int checked = std::min(present, defined);
  std::uint32_t sent = 0;  // bit p: element p has a value
  for (int p = 1; p <= checked; ++p) {
    const X12Element& element = segment.elements[static_cast<std::size_t>(p)];
    const PlainRule& plain = use.plain[static_cast<std::size_t>(p - 1)];
    if (element.Empty()) {
      if (plain.usage == Usage::kRequired ||
          (plain.conditional &&
           Holds(*use.elements[static_cast<std::size_t>(p - 1)].value.required_when, &segment)))
        log_.Add(ProblemLog::ElementName(use.id, p),
                 RequiredText(use.elements[static_cast<std::size_t>(p - 1)].value.required_when));
      continue;
    }
    if (p < 32) sent |= 1u << p;
    if (IsPlain(plain, element.Text(), element.classes, p == use.key_element)) continue;
    CheckElement(use, use.elements[static_cast<std::size_t>(p - 1)], p, element, segment);
  }
  for (const int p : use.checked) {
    if (p <= checked) continue;
    const CompiledValue& rule = rules[static_cast<std::size_t>(p - 1)].value;
    if (rule.usage == Usage::kRequired || Holds(*rule.required_when, &segment))
      log_.Add(ProblemLog::ElementName(use.id, p), RequiredText(rule.required_when));
  }
  if (!use.notes.empty()) CheckNotes(use, sent);
}

void GuideWalker::CheckElement(const CompiledSegment& use, const CompiledElement& rule,
                               int position, const X12Element& element, const X12Segment& segment) {
  if (rule.value.usage == Usage::kNotUsed) {
    log_.Add(ProblemLog::ElementName(use.id, position),
             Quoted(element.Text()) + " is sent, but " + use.name + " does not use the element");
    return;
  }
  if ((element.classes & kForeignByte) != 0)
    log_.Add(ProblemLog::ElementName(use.id, position),
             "holds a character outside the X12 character sets");
  if (!use.fixed_width && (element.data[0] == ' ' || element.data[element.size - 1] == ' '))
    log_.Add(ProblemLog::ElementName(use.id, position), "has leading or trailing spaces");
  if (!rule.components.empty()) {
    CheckComposite(use, rule, position, element.Text(), segment);
  } else if ((element.classes & kComponentByte) != 0 && !use.fixed_width) {
    log_.Add(ProblemLog::ElementName(use.id, position), "holds the component separator '" +
                                                            std::string(1, component_separator_) +
                                                            "', but it is a simple element");
  } else {
    CheckValue(use, rule.value, position, 0, element.Text(), element.classes);
  }
}

void GuideWalker::CheckComposite(const CompiledSegment& use, const CompiledElement& rule,
                                 int position, std::string_view text, const X12Segment& segment) {
  const int defined = static_cast<int>(rule.components.size());
  if (text.back() == component_separator_)
    log_.Add(ProblemLog::ElementName(use.id, position),
             "ends with a component separator: trailing empty components are not allowed");
  int component = 0;
  for (std::size_t at = 0;;) {
    const auto end = text.find(component_separator_, at);
    const std::string_view part = text.substr(at, end - at);
    if (++component > defined) {
      log_.Add(ProblemLog::ElementName(use.id, position),
               "has more than its " + std::to_string(defined) + " components");
      return;
    }
    const CompiledValue& value = rule.components[static_cast<std::size_t>(component - 1)];
    if (part.empty()) {
      if (value.usage == Usage::kRequired ||
          (value.required_when && Holds(*value.required_when, &segment)))
        log_.Add(ProblemLog::ElementName(use.id, position, component),
                 RequiredText(value.required_when));
    } else if (value.usage == Usage::kNotUsed) {
      log_.Add(ProblemLog::ElementName(use.id, position, component),
               Quoted(part) + " is sent, but " + use.name + " does not use the component");
    } else {
      std::uint8_t classes = 0;
      for (const char c : part)
        classes |= c >= '0' && c <= '9' ? kDigitByte
                   : c == '.'           ? kDotByte
                   : c == '-'           ? kMinusByte
                   : c == ' '           ? kSpaceByte
                                        : kOtherByte;
      if (!IsPlain(rule.plain_components[static_cast<std::size_t>(component - 1)], part, classes,
                   false))
        CheckValue(use, value, position, component, part, classes);
    }
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  for (int c = component + 1; c <= defined; ++c) {
    const CompiledValue& value = rule.components[static_cast<std::size_t>(c - 1)];
    if (value.usage == Usage::kRequired ||
        (value.required_when && Holds(*value.required_when, &segment)))
      log_.Add(ProblemLog::ElementName(use.id, position, c), RequiredText(value.required_when));
  }
}

void GuideWalker::CheckValue(const CompiledSegment& use, const CompiledValue& rule, int position,
                             int component, std::string_view text, std::uint8_t classes) {
  std::string fault;
  const auto length = static_cast<int>(text.size());
  if (rule.type != Type::kAN || length < rule.min || length > rule.max)
    fault = ValueFault(rule.type, rule.min, rule.max, text, classes);
  if (fault.empty() && rule.codes && !rule.codes->Contains(text))
    fault = Quoted(text) + " is not one of the codes " + rule.codes->Text();
  if (!fault.empty())
    log_.Add(ProblemLog::ElementName(use.id, position, component), std::move(fault));
}

void GuideWalker::CheckNotes(const CompiledSegment& use, std::uint32_t sent) {
  for (std::size_t n = 0; n < use.notes.size(); ++n) {
    const std::uint32_t mask = use.note_masks[n];
    const std::uint32_t here = sent & mask;
    const SyntaxNote& note = use.notes[n];
    const bool first_sent = ((sent >> note.elements.front()) & 1u) != 0;
    const bool several = (here & (here - 1)) != 0;
    bool broken = false;
    switch (note.kind) {
      case 'P':
        broken = here != 0 && here != mask;
        break;
      case 'R':
        broken = here == 0;
        break;
      case 'E':
        broken = several;
        break;
      case 'C':
        broken = first_sent && here != mask;
        break;
      case 'L':
        broken = first_sent && !several;
        break;
      default:
        break;
    }
    if (broken) ReportNote(use, note, mask & ~sent);
  }
}

// A syntax note broken; `unsent` has a bit for each of its elements not sent.
void GuideWalker::ReportNote(const CompiledSegment& use, const SyntaxNote& note,
                             std::uint32_t unsent) {
  const auto names = [&](std::size_t from) {
    std::string text;
    for (std::size_t i = from; i < note.elements.size(); ++i)
      text += (i == from                       ? ""
               : i + 1 == note.elements.size() ? " and "
                                               : ", ") +
              ProblemLog::ElementName(use.id, note.elements[i]);
    return text;
  };
  const int first = note.elements.front();
  std::string what;
  int named = first;
  switch (note.kind) {
    case 'P':
    case 'C':
      // Named by the first element missing; a required one is reported as missing.
      named = std::countr_zero(unsent);
      if (use.elements[static_cast<std::size_t>(named - 1)].value.usage == Usage::kRequired) return;
      what = note.kind == 'P' ? names(0) + " go together: send all or none"
                              : "is required with " + ProblemLog::ElementName(use.id, first);
      break;
    case 'R':
      what = "send at least one of " + names(0);
      break;
    case 'E':
      what = "send only one of " + names(0);
      break;
    default:
      what =
          "with " + ProblemLog::ElementName(use.id, first) + ", send at least one of " + names(1);
      break;
  }
  log_.Add(ProblemLog::ElementName(use.id, named), std::move(what));
}

// ---- Situational rules -------------------------------------------------------------

bool GuideWalker::Holds(const CompiledCondition& condition, const X12Segment* segment) const {
  std::string_view value;
  if (condition.loop.empty()) {
    if (!segment) return false;
    value = segment->Element(static_cast<std::size_t>(condition.element)).Text();
  } else {
    const Frame* found = nullptr;
    for (int depth = depth_ - 1; depth >= 0 && !found; --depth)
      if (frames_[static_cast<std::size_t>(depth)].loop->id == condition.loop)
        found = &frames_[static_cast<std::size_t>(depth)];
    if (!found) return false;
    value = found->watched[static_cast<std::size_t>(condition.slot)];
  }
  if (condition.component > 0)
    value = ComponentOf(value, condition.component, component_separator_);
  if (condition.codes.Empty()) return !value.empty();
  if (condition.component > 0) return condition.codes.Contains(value);
  // Any component of a composite.
  while (true) {
    const auto at = value.find(component_separator_);
    if (condition.codes.Contains(value.substr(0, at))) return true;
    if (at == std::string_view::npos) return false;
    value.remove_prefix(at + 1);
  }
}

}  // namespace halcyra::x12utils::guide
