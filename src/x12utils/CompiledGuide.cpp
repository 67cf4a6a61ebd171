#include "x12utils/CompiledGuide.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "x12utils/X12Tokens.h"

namespace halcyra::x12utils::guide {
namespace {

CompiledValue ValueOf(const Value& value, Usage usage) {
  CompiledValue compiled;
  compiled.usage = usage;
  compiled.type = value.type;
  compiled.min = static_cast<std::uint16_t>(value.min);
  compiled.max = static_cast<std::uint16_t>(value.max);
  return compiled;
}

// Letters, digits and the like pass on their lengths; numbers of digits and a point;
// dates and times never.
PlainRule PlainOf(const CompiledValue& value) {
  PlainRule plain;
  plain.usage = value.usage;
  plain.conditional = value.required_when != nullptr;
  if (value.usage == Usage::kNotUsed) return plain;
  switch (value.type) {
    case Type::kAN:
    case Type::kID:
      plain.plain_bytes = kDigitByte | kDotByte | kMinusByte | kSpaceByte | kOtherByte;
      break;
    case Type::kN0:
      plain.plain_bytes = kDigitByte;
      break;
    case Type::kR:
    case Type::kMoney:
      plain.plain_bytes = kDigitByte | kDotByte;
      plain.number = true;
      plain.most_decimals = value.type == Type::kMoney ? 2 : UINT8_MAX;
      break;
    default:
      return plain;
  }
  plain.min = value.min;
  plain.max = value.max;
  plain.codes = value.codes;
  return plain;
}

[[noreturn]] void Invalid(const std::string& what) {
  throw std::invalid_argument("guide table: " + what);
}

}  // namespace

CodeSet::CodeSet(const std::vector<std::string>& codes) : all_(codes), size_(codes.size()) {
  std::size_t slots = 2;
  while (slots < 2 * codes.size()) slots *= 2;
  table_.assign(slots, 0);
  shift_ = 64 - std::countr_zero(slots);
  for (const std::string& code : codes) {
    if (code.size() > kShort) {
      long_.push_back(code);
      continue;
    }
    const std::uint64_t packed = Packed(code);
    std::size_t slot = Slot(packed);
    while (table_[slot] != 0 && table_[slot] != packed) slot = (slot + 1) & (slots - 1);
    table_[slot] = packed;
  }
}

bool CodeSet::ContainsLong(std::string_view value) const {
  return std::find(long_.begin(), long_.end(), value) != long_.end();
}

std::string CodeSet::Text() const {
  std::string text;
  for (std::size_t i = 0; i < all_.size(); ++i) {
    if (i > 0) text += i + 1 == all_.size() ? " or " : ", ";
    text += all_[i];
  }
  return text;
}

CompiledGuide::CompiledGuide(const Guide& guide) : guide_(guide) {
  CompileLoop(guide.interchange);
  for (const auto& [id, spec] : guide.dictionary) unplaced_[id] = &CompileSegment(nullptr, spec);
  AssignWatches();
  IndexIds();
}

void CompiledGuide::IndexIds() {
  std::vector<SegmentKey> keys;
  for (const CompiledLoop& loop : loops_)
    for (const CompiledLoop::Candidates& candidates : loop.by_id) keys.push_back(candidates.key);
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  std::size_t slots = 2;
  while (slots < 2 * keys.size()) slots *= 2;
  ids_.assign(slots, {});
  id_shift_ = 32 - std::countr_zero(slots);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    std::size_t slot = IdSlot(keys[i]);
    while (ids_[slot].key != 0) slot = (slot + 1) & (slots - 1);
    ids_[slot] = {keys[i], static_cast<int>(i)};
  }
  for (CompiledLoop& loop : loops_) {
    loop.by_index.assign(keys.size(), -1);
    for (std::size_t c = 0; c < loop.by_id.size(); ++c)
      loop.by_index[static_cast<std::size_t>(IdIndex(loop.by_id[c].key))] =
          static_cast<std::int16_t>(c);
  }
}

const CompiledGuide& CompiledGuide::Of(const Guide& guide) {
  static std::mutex mutex;
  static std::map<const Guide*, std::unique_ptr<const CompiledGuide>> compiled;
  const std::lock_guard lock(mutex);
  auto& found = compiled[&guide];
  if (!found) found = std::make_unique<const CompiledGuide>(guide);
  return *found;
}

const CompiledSegment* CompiledGuide::Unplaced(std::string_view id) const {
  const auto found = unplaced_.find(id);
  return found == unplaced_.end() ? nullptr : found->second;
}

CompiledLoop& CompiledGuide::CompileLoop(const Loop& loop) {
  CompiledLoop& compiled = loops_.emplace_back();
  compiled.id = loop.id;
  compiled.name = loop.name;
  compiled.names_item = loop.id == guide_.item_loop;
  for (const Item& item : loop.items) {
    CompiledItem& entry = compiled.items.emplace_back();
    if (item.loop) {
      entry.loop = &CompileLoop(*item.loop);
      entry.segment = entry.loop->items.front().segment;
      entry.usage = item.loop->usage;
      entry.max = item.loop->max_repeat;
      entry.required_when = CompileCondition(item.loop->required_when);
    } else {
      const auto spec = guide_.dictionary.find(item.segment.id);
      if (spec == guide_.dictionary.end()) Invalid("no dictionary entry for " + item.segment.id);
      entry.segment = &CompileSegment(&item.segment, spec->second);
      entry.usage = item.segment.usage;
      entry.max = item.segment.max_use;
      entry.required_when = CompileCondition(item.segment.required_when);
    }
    entry.key = entry.segment->key;
  }
  // Items of one segment ID in a row stand at one position.
  const int count = static_cast<int>(compiled.items.size());
  for (int begin = 0; begin < count;) {
    int end = begin + 1;
    while (end < count && compiled.items[end].key == compiled.items[begin].key) ++end;
    for (int i = begin; i < end; ++i) {
      compiled.items[i].group_begin = begin;
      compiled.items[i].group_end = end;
    }
    begin = end;
  }
  IndexItems(compiled);
  int next = count;
  for (int i = count - 1; i >= 0; --i) {
    const CompiledItem& item = compiled.items[static_cast<std::size_t>(i)];
    if (item.usage == Usage::kRequired || item.required_when) next = i;
    compiled.items[static_cast<std::size_t>(i)].next_checked = next;
  }
  return compiled;
}

const CompiledSegment& CompiledGuide::CompileSegment(const SegmentUse* use,
                                                     const SegmentSpec& spec) {
  CompiledSegment& compiled = segments_.emplace_back();
  compiled.key = KeyOf(spec.id);
  compiled.id = spec.id;
  compiled.notes = spec.notes;
  for (const SyntaxNote& note : spec.notes) {
    std::uint32_t mask = 0;
    for (const int p : note.elements) mask |= 1u << p;
    compiled.note_masks.push_back(mask);
  }
  compiled.fixed_width = spec.id == "ISA";
  // Without a use, every element may be sent; with one, only those it lists.
  const Usage unlisted = use ? Usage::kNotUsed : Usage::kSituational;
  for (const ElementSpec& element : spec.elements) {
    CompiledElement& entry = compiled.elements.emplace_back();
    entry.value = ValueOf(element.value, unlisted);
    for (const Value& component : element.components)
      entry.components.push_back(ValueOf(component, unlisted));
  }
  if (use) ApplyUse(*use, compiled);
  for (std::size_t i = 0; i < compiled.elements.size(); ++i) {
    CompiledElement& element = compiled.elements[i];
    const CompiledValue& value = element.value;
    if (value.usage == Usage::kRequired || value.required_when)
      compiled.checked.push_back(static_cast<int>(i + 1));
    PlainRule& plain = compiled.plain.emplace_back(PlainOf(value));
    // A composite's components are checked one by one; ISA's values are padded.
    if (!element.components.empty() || compiled.fixed_width) plain.max = 0;
    for (const CompiledValue& component : element.components)
      element.plain_components.push_back(PlainOf(component));
  }
  return compiled;
}

// The elements (components) a use sends, with their usage, codes and conditions.
void CompiledGuide::ApplyUse(const SegmentUse& use, CompiledSegment& compiled) {
  compiled.name = use.name;
  compiled.key_element = use.key;
  for (const ElementUse& element : use.elements) {
    if (element.element < 1 || element.element > static_cast<int>(compiled.elements.size()))
      Invalid(compiled.id + " has no element " + std::to_string(element.element));
    CompiledElement& entry = compiled.elements[static_cast<std::size_t>(element.element - 1)];
    if (element.component > static_cast<int>(entry.components.size()))
      Invalid(compiled.id + " element " + std::to_string(element.element) + " has no component " +
              std::to_string(element.component));
    CompiledValue& value = element.component == 0
                               ? entry.value
                               : entry.components[static_cast<std::size_t>(element.component - 1)];
    value.usage = element.usage;
    value.codes = CompileCodes(element.codes);
    value.required_when = CompileCondition(element.required_when);
  }
}

const CodeSet* CompiledGuide::CompileCodes(const std::vector<std::string>& codes) {
  return codes.empty() ? nullptr : &code_sets_.emplace_back(codes);
}

// By segment ID, the items that take it, in order, with their key codes.
void CompiledGuide::IndexItems(CompiledLoop& loop) {
  for (std::size_t i = 1; i < loop.items.size(); ++i) {
    const CompiledItem& item = loop.items[i];
    auto candidates =
        std::find_if(loop.by_id.begin(), loop.by_id.end(),
                     [&](const CompiledLoop::Candidates& c) { return c.key == item.key; });
    if (candidates == loop.by_id.end())
      candidates = loop.by_id.insert(loop.by_id.end(), {item.key, item.segment->key_element, {}});
    const int key = item.segment->key_element;
    if (key != candidates->key_element)
      Invalid("the uses of " + item.segment->id + " in loop " + loop.id + " differ in their key");
    const int index = static_cast<int>(i);
    if (key == 0) {
      candidates->items.push_back({0, index});
      continue;
    }
    const CodeSet* codes = item.segment->elements[static_cast<std::size_t>(key - 1)].value.codes;
    if (!codes) Invalid(item.segment->id + " has a key without codes in loop " + loop.id);
    for (const std::string& code : codes->All()) {
      if (code.size() > 7) Invalid("key code " + code + " is too long");
      candidates->items.push_back({CodeSet::Packed(code), index});
    }
  }
}

const CompiledCondition* CompiledGuide::CompileCondition(
    const std::optional<Condition>& condition) {
  if (!condition) return nullptr;
  CompiledCondition& compiled = conditions_.emplace_back();
  compiled.loop = condition->loop;
  compiled.element = condition->element;
  compiled.component = condition->component;
  compiled.codes = CodeSet(condition->codes);
  compiled.says = condition->says;
  if (!compiled.loop.empty()) {
    std::vector<WatchedValue>& watched = watched_[compiled.loop];
    const WatchedValue value{KeyOf(condition->segment), condition->element, condition->component};
    const auto found = std::find_if(watched.begin(), watched.end(), [&](const WatchedValue& w) {
      return w.segment == value.segment && w.element == value.element &&
             w.component == value.component;
    });
    compiled.slot = static_cast<int>(found - watched.begin());
    if (found == watched.end()) watched.push_back(value);
  }
  return &compiled;
}

void CompiledGuide::AssignWatches() {
  for (CompiledLoop& loop : loops_) {
    const auto watched = watched_.find(loop.id);
    if (watched == watched_.end()) continue;
    for (const WatchedValue& value : watched->second) {
      const auto item =
          std::find_if(loop.items.begin(), loop.items.end(),
                       [&](const CompiledItem& i) { return !i.loop && i.key == value.segment; });
      if (item == loop.items.end()) Invalid("loop " + loop.id + " has no segment a rule reads");
      loop.watches.push_back(
          {static_cast<int>(item - loop.items.begin()), value.element, value.component});
    }
  }
}

}  // namespace halcyra::x12utils::guide
