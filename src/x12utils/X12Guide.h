#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The facts of one X12 implementation guide, as data: the dictionary of the segments
// it uses (each element's type and lengths, the components of composites, the syntax
// notes) and the tree of its loops (each loop's segments and child loops in order,
// with their usage, repeats and situational rules, the codes that tell one use of a
// segment from another, and the elements each use sends with their code lists). One
// engine (GuideWalker) checks an interchange against any guide. A guide is built
// once and only read after: sharing it between threads is safe.
namespace halcyra::x12utils::guide {

enum class Usage : std::uint8_t { kNotUsed, kRequired, kSituational };

// X12 data element types; kMoney is a decimal amount of at most two decimals.
enum class Type : std::uint8_t { kAN, kID, kN0, kR, kMoney, kDT, kTM };

// The type and length of a simple element or of one component.
struct Value {
  Type type = Type::kAN;
  int min = 1;
  int max = 1;
};

struct ElementSpec {
  Value value;                    // a simple element's
  std::vector<Value> components;  // a composite's, else empty
};

// One X12 syntax note ("P0809"): its kind (P paired, R required, E exclusion, C
// conditional, L list conditional) and the element positions it names.
struct SyntaxNote {
  char kind = 'P';
  std::vector<int> elements;
};

struct SegmentSpec {
  std::string id;
  std::vector<ElementSpec> elements;  // position 1 first
  std::vector<SyntaxNote> notes;
};

// The dictionary: segment specifications by segment ID.
using Dictionary = std::map<std::string, SegmentSpec, std::less<>>;

// What a situational rule looks at: an element of the segment being checked, or of
// the first segment `segment` of the nearest enclosing loop `loop`. With `component`
// 0, a composite's value is any of its components.
struct Condition {
  std::string loop;  // empty: the segment being checked
  std::string segment;
  int element = 0;
  int component = 0;
  std::vector<std::string> codes;  // holds when the value is one of them
  std::string says;                // "the subscriber is the patient"
};

// One element (component > 0: one component of a composite) a segment use sends. A
// composite's own usage is the entry with component 0.
struct ElementUse {
  int element = 0;
  int component = 0;
  Usage usage = Usage::kSituational;
  std::vector<std::string> codes;  // empty: any value of the element's type
  std::optional<Condition> required_when;
};

// One use of a segment in a loop. Elements not listed are not used. `key` is the
// element whose codes tell this use from the loop's other uses of the segment ID (and
// a child loop's first segment from its siblings'); 0 for none.
struct SegmentUse {
  std::string id;
  std::string name;
  Usage usage = Usage::kSituational;
  int max_use = 1;
  int key = 0;
  std::vector<ElementUse> elements;
  std::optional<Condition> required_when;
};

struct Loop;

// A loop's items in order: segments and child loops. Consecutive items with the same
// segment ID (a child loop's: its first segment's) stand at one position and may come
// in any order among themselves.
struct Item {
  Item(SegmentUse use) : segment(std::move(use)) {}  // NOLINT: tables list items plainly
  Item(Loop child);                                  // NOLINT

  SegmentUse segment;                // a child loop's: its first segment
  std::shared_ptr<const Loop> loop;  // set for a child loop
};

struct Loop {
  std::string id;
  std::string name;
  Usage usage = Usage::kSituational;
  int max_repeat = 1;
  std::vector<Item> items;  // the first is the segment that starts the loop
  std::optional<Condition> required_when;
};

inline Item::Item(Loop child)
    : segment(child.items.front().segment), loop(std::make_shared<const Loop>(std::move(child))) {}

struct Guide {
  std::string version;      // GS08: "004010X098A1"
  std::string transaction;  // ST01: "837"
  Loop interchange;         // ISA ... IEA
  Dictionary dictionary;
  // The loop whose first segment names what a problem belongs to (a claim: 2300, CLM01).
  std::string item_loop;
  int item_element = 1;
  std::string name;  // what a person calls the transaction: "837 Professional"
};

// The guides known, by version; nullptr for none.
const Guide* FindGuide(std::string_view version);
const Guide& Guide004010X098A1();
const Guide& Guide005010X222A1();
const Guide& Guide005010X231A1();  // the 999 Implementation Acknowledgment
const Guide& Guide005010X214();    // the 277CA Claim Acknowledgment

}  // namespace halcyra::x12utils::guide
