#include "x12utils/CompiledGuide.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace halcyra::x12utils::guide {
namespace {

constexpr std::size_t kShortCode = 7;

std::uint64_t Packed(std::string_view code) {
  std::uint64_t packed = static_cast<std::uint64_t>(code.size()) << 56;
  for (std::size_t i = 0; i < code.size(); ++i)
    packed |= static_cast<std::uint64_t>(static_cast<unsigned char>(code[i])) << (8 * i);
  return packed;
}

CompiledValue ValueOf(const Value& value, Usage usage) {
  return {
      usage, value.type, static_cast<std::uint8_t>(value.min), static_cast<std::uint8_t>(value.max),
      {},    nullptr};
}

[[noreturn]] void Invalid(const std::string& what) {
  throw std::invalid_argument("guide table: " + what);
}

}  // namespace

CodeSet::CodeSet(const std::vector<std::string>& codes) : all_(codes), size_(codes.size()) {
  for (const std::string& code : codes) {
    if (code.size() <= kShortCode)
      short_.push_back(Packed(code));
    else
      long_.push_back(code);
  }
}

bool CodeSet::Contains(std::string_view value) const {
  if (value.size() <= kShortCode) {
    const std::uint64_t packed = Packed(value);
    return std::find(short_.begin(), short_.end(), packed) != short_.end();
  }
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
  return compiled;
}

const CompiledSegment& CompiledGuide::CompileSegment(const SegmentUse* use,
                                                     const SegmentSpec& spec) {
  CompiledSegment& compiled = segments_.emplace_back();
  compiled.key = KeyOf(spec.id);
  compiled.id = spec.id;
  compiled.notes = spec.notes;
  compiled.fixed_width = spec.id == "ISA";
  // Without a use, every element may be sent; with one, only those it lists.
  const Usage unlisted = use ? Usage::kNotUsed : Usage::kSituational;
  for (const ElementSpec& element : spec.elements) {
    CompiledElement& entry = compiled.elements.emplace_back();
    entry.value = ValueOf(element.value, unlisted);
    for (const Value& component : element.components)
      entry.components.push_back(ValueOf(component, unlisted));
  }
  if (!use) return compiled;
  compiled.name = use->name;
  compiled.key_element = use->key;
  for (const ElementUse& element : use->elements) {
    if (element.element < 1 || element.element > static_cast<int>(compiled.elements.size()))
      Invalid(spec.id + " has no element " + std::to_string(element.element));
    CompiledElement& entry = compiled.elements[static_cast<std::size_t>(element.element - 1)];
    if (element.component > static_cast<int>(entry.components.size()))
      Invalid(spec.id + " element " + std::to_string(element.element) + " has no component " +
              std::to_string(element.component));
    CompiledValue& value = element.component == 0
                               ? entry.value
                               : entry.components[static_cast<std::size_t>(element.component - 1)];
    value.usage = element.usage;
    value.codes = CodeSet(element.codes);
    value.required_when = CompileCondition(element.required_when);
  }
  for (std::size_t i = 0; i < compiled.elements.size(); ++i) {
    const CompiledValue& value = compiled.elements[i].value;
    if (value.usage == Usage::kRequired || value.required_when)
      compiled.checked.push_back(static_cast<int>(i + 1));
  }
  return compiled;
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
