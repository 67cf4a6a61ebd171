#include "x12utils/GuideTables.h"

#include <charconv>
#include <stdexcept>
#include <utility>

namespace halcyra::x12utils::guide {
namespace {

// The words of `text`, split at `separator`; empty words are left out.
std::vector<std::string_view> Words(std::string_view text, char separator = ' ') {
  std::vector<std::string_view> words;
  while (!text.empty()) {
    const auto end = text.find(separator);
    if (end != 0) words.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return words;
}

[[noreturn]] void Invalid(std::string_view what, std::string_view text) {
  throw std::invalid_argument("guide table: " + std::string(what) + " '" + std::string(text) + "'");
}

int Number(std::string_view text, std::string_view context) {
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) Invalid("bad number in", context);
  return number;
}

std::vector<std::string> Codes(std::string_view text) {
  std::vector<std::string> codes;
  for (const std::string_view code : Words(text, ',')) codes.emplace_back(code);
  return codes;
}

// "AN1-35", "ID2", "$1-18".
Value ParseValue(std::string_view text) {
  static constexpr std::pair<std::string_view, Type> kTypes[] = {
      {"AN", Type::kAN}, {"ID", Type::kID},   {"N0", Type::kN0}, {"DT", Type::kDT},
      {"TM", Type::kTM}, {"$", Type::kMoney}, {"R", Type::kR}};
  for (const auto& [prefix, type] : kTypes) {
    if (!text.starts_with(prefix)) continue;
    const std::string_view lengths = text.substr(prefix.size());
    const auto dash = lengths.find('-');
    Value value{type, Number(lengths.substr(0, dash), text), 0};
    value.max = dash == std::string_view::npos ? value.min : Number(lengths.substr(dash + 1), text);
    return value;
  }
  Invalid("unknown type in", text);
}

std::vector<ElementSpec> ParseElements(std::string_view text) {
  std::vector<ElementSpec> elements;
  bool in_composite = false;
  for (std::string_view word : Words(text)) {
    const bool opens = word.starts_with('[');
    const bool closes = word.ends_with(']');
    if (opens) word.remove_prefix(1);
    if (closes) word.remove_suffix(1);
    if (opens) {
      elements.push_back({});
      in_composite = true;
    }
    if (in_composite)
      elements.back().components.push_back(ParseValue(word));
    else
      elements.push_back({ParseValue(word), {}});
    if (closes) in_composite = false;
  }
  return elements;
}

// "P0809", "L050607": a kind and two-digit positions.
SyntaxNote ParseNote(std::string_view text) {
  if (text.size() < 5 || text.size() % 2 == 0) Invalid("bad syntax note", text);
  SyntaxNote note{text[0], {}};
  for (std::size_t at = 1; at < text.size(); at += 2)
    note.elements.push_back(Number(text.substr(at, 2), text));
  return note;
}

// "!5.1R=AA,OA": key mark, position, component, usage and codes.
ElementUse ParseUse(std::string_view word, int& key) {
  const bool is_key = word.starts_with('!');
  if (is_key) word.remove_prefix(1);
  const auto equals = word.find('=');
  ElementUse use;
  if (equals != std::string_view::npos) use.codes = Codes(word.substr(equals + 1));
  std::string_view place = word.substr(0, equals);
  if (place.empty()) Invalid("bad element use", word);
  const char usage = place.back();
  if (usage != 'R' && usage != 'S') Invalid("usage must be R or S in", word);
  use.usage = usage == 'R' ? kR : kS;
  place.remove_suffix(1);
  const auto dot = place.find('.');
  use.element = Number(place.substr(0, dot), word);
  if (dot != std::string_view::npos) use.component = Number(place.substr(dot + 1), word);
  if (is_key) key = use.element;
  return use;
}

ElementUse& FindUse(SegmentUse& use, int element, int component) {
  for (ElementUse& element_use : use.elements)
    if (element_use.element == element && element_use.component == component) return element_use;
  Invalid("no such element in", use.id + " " + use.name);
}

}  // namespace

SegmentSpec Spec(std::string id, std::string_view elements, std::string_view notes) {
  SegmentSpec spec{std::move(id), ParseElements(elements), {}};
  for (const std::string_view note : Words(notes)) spec.notes.push_back(ParseNote(note));
  return spec;
}

SegmentUse Seg(std::string id, std::string name, Usage usage, int max_use,
               std::string_view elements) {
  SegmentUse use{std::move(id), std::move(name), usage, max_use, 0, {}, {}};
  for (const std::string_view word : Words(elements))
    use.elements.push_back(ParseUse(word, use.key));
  return use;
}

Loop MakeLoop(std::string id, std::string name, Usage usage, int max_repeat,
              std::vector<Item> items) {
  if (items.empty() || items.front().loop) Invalid("a loop must start with a segment:", id);
  return Loop{std::move(id), std::move(name), usage, max_repeat, std::move(items), {}};
}

Condition When(std::string loop, std::string segment, int element, int component,
               std::string_view codes, std::string says) {
  return Condition{std::move(loop), std::move(segment), element,
                   component,       Codes(codes),       std::move(says)};
}

SegmentUse RequiredWhen(SegmentUse use, Condition condition) {
  use.required_when = std::move(condition);
  return use;
}

Loop RequiredWhen(Loop loop, Condition condition) {
  loop.required_when = std::move(condition);
  return loop;
}

SegmentUse RequiredWhen(SegmentUse use, int element, int component, Condition condition) {
  FindUse(use, element, component).required_when = std::move(condition);
  return use;
}

SegmentUse Name(std::string name, Usage usage, std::string_view entities,
                std::string_view elements) {
  return Seg("NM1", std::move(name), usage, 1,
             "!1R=" + std::string(entities) + " " + std::string(elements));
}

SegmentUse MoreName(std::string name) {
  return Seg("N2", std::move(name), kS, 1, "1R 2S");
}

SegmentUse Address(std::string name, Usage usage) {
  return Seg("N3", std::move(name), usage, 1, "1R 2S");
}

SegmentUse City(std::string name, Usage usage, std::string_view elements) {
  return Seg("N4", std::move(name), usage, 1, elements);
}

SegmentUse Ref(std::string name, Usage usage, int max_use, std::string_view codes) {
  return Seg("REF", std::move(name), usage, max_use, "!1R=" + std::string(codes) + " 2R");
}

SegmentUse Date(std::string name, Usage usage, int max_use, std::string_view qualifiers,
                std::string_view formats) {
  return Seg("DTP", std::move(name), usage, max_use,
             "!1R=" + std::string(qualifiers) + " 2R=" + std::string(formats) + " 3R");
}

SegmentUse Amount(std::string name, std::string_view qualifier) {
  return Seg("AMT", std::move(name), kS, 1, "!1R=" + std::string(qualifier) + " 2R");
}

SegmentUse Contact(std::string name, Usage usage, int max_use, std::string_view first_codes,
                   std::string_view other_codes) {
  const std::string others(other_codes);
  return Seg(
      "PER", std::move(name), usage, max_use,
      "1R=IC 2R 3R=" + std::string(first_codes) + " 4R 5S=" + others + " 6S 7S=" + others + " 8S");
}

std::string Coded(std::string_view element, std::string_view codes) {
  return std::string(element) + "=" + std::string(codes);
}

Loop Interchange(std::string_view isa11_12, std::string_view version, Loop transaction_set,
                 std::string_view functional_group) {
  const std::string qualifiers = "01,14,20,27,28,29,30,33,ZZ";
  return MakeLoop(
      "ISA", "Interchange", kR, 1,
      {Seg("ISA", "Interchange Control Header", kR, 1,
           "1R=00,03 2R 3R=00,01 4R " + Coded("5R", qualifiers) + " 6R " + Coded("7R", qualifiers) +
               " 8R 9R 10R " + std::string(isa11_12) + " 13R 14R=0,1 15R=P,T 16R"),
       MakeLoop(
           "GS", "Functional Group", kR, kMany,
           {Seg("GS", "Functional Group Header", kR, 1,
                "1R=" + std::string(functional_group) + " 2R 3R 4R 5R 6R 7R=X " +
                    Coded("8R", version)),
            std::move(transaction_set), Seg("GE", "Functional Group Trailer", kR, 1, "1R 2R")}),
       Seg("IEA", "Interchange Control Trailer", kR, 1, "1R 2R")});
}

Condition SubscriberIsPatient() {
  return When("2000B", "HL", 4, 0, "0", "the subscriber is the patient (HL04 0)");
}

SegmentUse ConditionCodes(std::string name, int max_use, std::string_view categories,
                          std::string_view codes, std::string_view indicators) {
  std::string elements = Coded("!1R", categories) + " " + Coded("2R", indicators);
  elements += " " + Coded("3R", codes);
  for (int n = 4; n <= 7; ++n) elements += " " + Coded(std::to_string(n) + "S", codes);
  return Seg("CRC", std::move(name), kS, max_use, elements);
}

Loop OtherPayerProvider(std::string id, std::string name, int max_repeat, std::string_view entities,
                        std::string_view types, std::string_view codes, int max_refs) {
  return MakeLoop(std::move(id), name, kS, max_repeat,
                  {Name(name, kR, entities, Coded("2R", types)),
                   Ref(name + " Identification", kR, max_refs, codes)});
}

std::string Join(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts) (text += part) += ' ';
  return text;
}

std::string Repeat(std::string_view part, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) (text += part) += ' ';
  return text;
}

}  // namespace halcyra::x12utils::guide
