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
  // Checked for most elements of every segment: kept inline and branch-light.
  bool Contains(std::string_view value) const {
    if (value.size() > kShort) return ContainsLong(value);
    const std::uint64_t packed = Packed(value);
    for (const std::uint64_t code : short_)
      if (code == packed) return true;
    return false;
  }
  // "P, S or T".
  std::string Text() const;
  const std::string& First() const { return all_.front(); }
  const std::vector<std::string>& All() const { return all_; }

  // A code of up to kShort characters and its length in one word.
  static std::uint64_t Packed(std::string_view code) {
    std::uint64_t packed = static_cast<std::uint64_t>(code.size()) << 56;
    switch (code.size()) {
      case 7:
        packed |= static_cast<std::uint64_t>(static_cast<unsigned char>(code[6])) << 48;
        [[fallthrough]];
      case 6:
        packed |= static_cast<std::uint64_t>(static_cast<unsigned char>(code[5])) << 40;
        [[fallthrough]];
      case 5:
        packed |= static_cast<std::uint64_t>(static_cast<unsigned char>(code[4])) << 32;
        [[fallthrough]];
      case 4:
        packed |= static_cast<std::uint64_t>(static_cast<unsigned char>(code[3])) << 24;
        [[fallthrough]];
      case 3:
        packed |= static_cast<std::uint64_t>(static_cast<unsigned char>(code[2])) << 16;
        [[fallthrough]];
      case 2:
        packed |= static_cast<std::uint64_t>(static_cast<unsigned char>(code[1])) << 8;
        [[fallthrough]];
      case 1:
        packed |= static_cast<unsigned char>(code[0]);
        break;
      default:
        break;
    }
    return packed;
  }

 private:
  static constexpr std::size_t kShort = 7;
  bool ContainsLong(std::string_view value) const;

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
  // The ByteClass bits a value may hold and pass on its length and code list alone;
  // any other bit (or none allowed) sends it through the full check.
  std::uint8_t plain_bytes = 0;
  const CodeSet* codes = nullptr;  // the guide's; nullptr for any value
  const CompiledCondition* required_when = nullptr;
};

struct CompiledElement {
  CompiledValue value;                    // a composite's: its own usage
  std::vector<CompiledValue> components;  // empty for a simple element
};

// What most values need checked, side by side for each segment use: a value passes
// when it is used, a simple element, of plain bytes and length and one of its codes.
struct PlainRule {
  Usage usage = Usage::kNotUsed;
  bool conditional = false;  // required when a condition holds
  std::uint8_t min = 0;
  std::uint8_t max = 0;  // 0: never plain (not used, a composite, or checked whole)
  std::uint8_t plain_bytes = 0;
  const CodeSet* codes = nullptr;
};

struct CompiledSegment {
  SegmentKey key = 0;
  std::string id;
  std::string name;
  int key_element = 0;
  std::vector<CompiledElement> elements;  // position 1 first, as many as the dictionary has
  std::vector<PlainRule> plain;           // the same positions
  std::vector<int> checked;               // positions a rule may apply to when absent
  std::vector<SyntaxNote> notes;
  std::vector<std::uint32_t> note_masks;  // each note's positions, bit p for position p
  bool fixed_width = false;               // ISA: values padded with spaces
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
  int next_checked = 0;  // the first item from this one on that may be required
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
  // For finding where a segment stands: the items of each segment ID in order, with
  // the key codes that select them (0 for an item any segment of the ID takes).
  struct Candidate {
    std::uint64_t code = 0;
    int item = 0;
  };
  struct Candidates {
    SegmentKey key = 0;
    int key_element = 0;
    std::vector<Candidate> items;
  };
  std::vector<Candidates> by_id;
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
  const CodeSet* CompileCodes(const std::vector<std::string>& codes);
  static void IndexItems(CompiledLoop& loop);
  const CompiledSegment& CompileSegment(const SegmentUse* use, const SegmentSpec& spec);
  const CompiledCondition* CompileCondition(const std::optional<Condition>& condition);
  void AssignWatches();

  const Guide& guide_;
  std::deque<CompiledLoop> loops_;
  std::deque<CompiledSegment> segments_;
  std::deque<CompiledCondition> conditions_;
  std::deque<CodeSet> code_sets_;
  // By loop ID, the values its conditions read, in slot order.
  std::map<std::string, std::vector<WatchedValue>, std::less<>> watched_;
  std::map<std::string, const CompiledSegment*, std::less<>> unplaced_;
};

}  // namespace halcyra::x12utils::guide
