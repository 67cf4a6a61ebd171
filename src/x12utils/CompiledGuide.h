#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "x12utils/X12Guide.h"

// A guide's table turned into the form the walker reads quickly: segment IDs packed
// into words, code lists ready to search, each segment use's elements by position
// with the dictionary's types and lengths merged in, conditions tied to the loop
// values they read. Built once per guide; read-only after, so threads may share it.
namespace halcyra::x12utils::guide {

// A segment ID in one word; 0 for no ID of two or three characters.
using SegmentKey = std::uint32_t;
constexpr SegmentKey KeyOf(std::string_view id) {
  if (id.empty() || id.size() > 3) return 0;
  SegmentKey key = 0;
  for (const char c : id) key = key << 8 | static_cast<unsigned char>(c);
  return key;
}

// A code list.
class CodeSet {
 public:
  CodeSet() = default;
  explicit CodeSet(const std::vector<std::string>& codes);
  bool Empty() const { return size_ == 0; }
  bool Contains(std::string_view value) const;
  // "P, S or T".
  std::string Text() const;
  const std::string& First() const { return all_.front(); }

 private:
  std::vector<std::uint64_t> short_;  // codes of up to seven characters, with their length
  std::vector<std::string> long_;
  std::vector<std::string> all_;
  std::size_t size_ = 0;
};

struct CompiledLoop;

// A condition, with the loop whose value it reads ("" for the segment at hand) and the
// slot of that value among the values every loop of that ID keeps.
struct CompiledCondition {
  std::string loop;
  int slot = 0;
  int element = 0;
  int component = 0;
  CodeSet codes;
  std::string says;
};

struct CompiledValue {
  Usage usage = Usage::kNotUsed;
  Type type = Type::kAN;
  std::uint8_t min = 1;
  std::uint8_t max = 1;
  CodeSet codes;
  const CompiledCondition* required_when = nullptr;
};

struct CompiledElement {
  CompiledValue value;                    // a composite's: its own usage
  std::vector<CompiledValue> components;  // empty for a simple element
};

struct CompiledSegment {
  SegmentKey key = 0;
  std::string id;
  std::string name;
  int key_element = 0;
  std::vector<CompiledElement> elements;  // position 1 first, as many as the dictionary has
  std::vector<int> checked;               // positions a rule may apply to when absent
  std::vector<SyntaxNote> notes;
  bool fixed_width = false;  // ISA: values padded with spaces
};

struct CompiledItem {
  SegmentKey key = 0;                        // the segment's, or the loop's first segment's
  const CompiledSegment* segment = nullptr;  // the segment, or the loop's first
  const CompiledLoop* loop = nullptr;        // set for a child loop
  Usage usage = Usage::kSituational;
  int max = 1;
  const CompiledCondition* required_when = nullptr;
  int group_begin = 0;  // the items standing at one position with this one
  int group_end = 0;
};

struct CompiledLoop {
  std::string id;
  std::string name;
  bool names_item = false;  // its first segment names the claim its problems belong to
  std::vector<CompiledItem> items;
  // The values conditions read: element (component) of the first segment at `item`,
  // by slot.
  struct Watch {
    int item = 0;
    int element = 0;
    int component = 0;
  };
  std::vector<Watch> watches;
};

class CompiledGuide {
 public:
  explicit CompiledGuide(const Guide& guide);
  CompiledGuide(const CompiledGuide&) = delete;
  CompiledGuide& operator=(const CompiledGuide&) = delete;

  const Guide& Source() const { return guide_; }
  const CompiledLoop& Interchange() const { return loops_.front(); }
  // A segment's dictionary entry alone, for a segment that has no place; nullptr for
  // a segment the dictionary does not hold.
  const CompiledSegment* Unplaced(std::string_view id) const;
  const std::string& ItemLoop() const { return guide_.item_loop; }

  // The compiled guide of a known guide, made once.
  static const CompiledGuide& Of(const Guide& guide);

 private:
  struct WatchedValue {
    SegmentKey segment = 0;
    int element = 0;
    int component = 0;
  };

  CompiledLoop& CompileLoop(const Loop& loop);
  const CompiledSegment& CompileSegment(const SegmentUse* use, const SegmentSpec& spec);
  const CompiledCondition* CompileCondition(const std::optional<Condition>& condition);
  void AssignWatches();

  const Guide& guide_;
  std::deque<CompiledLoop> loops_;
  std::deque<CompiledSegment> segments_;
  std::deque<CompiledCondition> conditions_;
  // By loop ID, the values its conditions read, in slot order.
  std::map<std::string, std::vector<WatchedValue>, std::less<>> watched_;
  std::map<std::string, const CompiledSegment*, std::less<>> unplaced_;
};

}  // namespace halcyra::x12utils::guide
