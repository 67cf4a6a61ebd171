#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "x12utils/X12Guide.h"
#include "x12utils/X12Tokens.h"

// A guide's table turned into the form the walker reads quickly: segment IDs packed
// into words, code lists ready to search, each segment use's elements by position
// with the dictionary's types and lengths merged in, conditions tied to the loop
// values they read. Built once per guide; read-only after, so threads may share it.
namespace halcyra::x12utils::guide {

// A code list.
class CodeSet {
 public:
  CodeSet() = default;
  explicit CodeSet(const std::vector<std::string>& codes);
  bool Empty() const { return size_ == 0; }
  // Checked for most elements of every segment: kept inline and branch-light.
  bool Contains(std::string_view value) const {
    if (value.size() > kShort) return ContainsLong(value);
    // No code is empty; an empty value packs to 0, the table's mark of a free slot.
    if (value.empty()) return false;
    // An open-addressed table of the short codes: a probe or two, however long the list.
    const std::uint64_t packed = Packed(value);
    for (std::size_t slot = Slot(packed);; slot = (slot + 1) & (table_.size() - 1)) {
      if (table_[slot] == packed) return true;
      if (table_[slot] == 0) return false;
    }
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
  std::size_t Slot(std::uint64_t packed) const {
    return static_cast<std::size_t>((packed * 0x9E3779B97F4A7C15ull) >> shift_);
  }

  // Packed short codes; 0 (no code packs to it) marks a free slot. At least twice as
  // many slots as codes, a power of two.
  std::vector<std::uint64_t> table_{0, 0};
  int shift_ = 63;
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
  std::uint16_t min = 1;  // 005010 has elements of 256 characters
  std::uint16_t max = 1;
  const CodeSet* codes = nullptr;  // the guide's; nullptr for any value
  const CompiledCondition* required_when = nullptr;
};

// What most values need checked, side by side for each segment use: a value passes
// when it is used, of the right length, holds only the ByteClass bits `plain_bytes`
// and no surrounding space, is one of its codes, and as a decimal number (digits and
// one point) has its digits' count in range and at most `most_decimals` decimals.
// Anything else goes through the full check, which says what is wrong.
struct PlainRule {
  Usage usage = Usage::kNotUsed;
  bool conditional = false;  // required when a condition holds
  std::uint16_t min = 0;
  std::uint16_t max = 0;  // 0: never plain (not used, a composite, a date, checked whole)
  std::uint8_t plain_bytes = 0;
  bool number = false;  // its length counts digits only
  std::uint8_t most_decimals = 0;
  const CodeSet* codes = nullptr;
};

struct CompiledElement {
  CompiledValue value;                    // a composite's: its own usage
  std::vector<CompiledValue> components;  // empty for a simple element
  std::vector<PlainRule> plain_components;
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
  std::vector<Candidates> by_id;  // by key
  // By the guide's index of a segment ID (CompiledGuide::IdIndex), its place in by_id;
  // -1 for an ID this loop does not take.
  std::vector<std::int16_t> by_index;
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
  // A small number for each segment ID the guide's loops use, -1 for any other: one
  // look-up per segment, then an array access in every loop it may belong to.
  int IdIndex(SegmentKey key) const {
    for (std::size_t slot = IdSlot(key);; slot = (slot + 1) & (ids_.size() - 1)) {
      if (ids_[slot].key == key) return ids_[slot].index;
      if (ids_[slot].key == 0) return -1;
    }
  }

  // The compiled guide of a known guide, made once.
  static const CompiledGuide& Of(const Guide& guide);

 private:
  struct WatchedValue {
    SegmentKey segment = 0;
    int element = 0;
    int component = 0;
  };

  CompiledLoop& CompileLoop(const Loop& loop);
  void ApplyUse(const SegmentUse& use, CompiledSegment& compiled);
  const CodeSet* CompileCodes(const std::vector<std::string>& codes);
  static void IndexItems(CompiledLoop& loop);
  const CompiledSegment& CompileSegment(const SegmentUse* use, const SegmentSpec& spec);
  const CompiledCondition* CompileCondition(const std::optional<Condition>& condition);
  void AssignWatches();
  void IndexIds();
  std::size_t IdSlot(SegmentKey key) const {
    return static_cast<std::size_t>((key * 0x9E3779B1u) >> id_shift_);
  }

  const Guide& guide_;
  std::deque<CompiledLoop> loops_;
  std::deque<CompiledSegment> segments_;
  std::deque<CompiledCondition> conditions_;
  std::deque<CodeSet> code_sets_;
  // By loop ID, the values its conditions read, in slot order.
  std::map<std::string, std::vector<WatchedValue>, std::less<>> watched_;
  std::map<std::string, const CompiledSegment*, std::less<>> unplaced_;
  // IdIndex's open-addressed table; key 0 marks a free slot.
  struct IdEntry {
    SegmentKey key = 0;
    int index = -1;
  };
  std::vector<IdEntry> ids_;
  int id_shift_ = 31;
};

}  // namespace halcyra::x12utils::guide
