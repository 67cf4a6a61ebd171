#pragma once

#include <map>
#include <string>
#include <unordered_map>

#include "x12utils/GuideWalker.h"

// The rules of X12 itself that hold under every guide and that no table expresses:
// the envelopes' control numbers and counts (ISA/IEA, GS/GE, ST/SE) and the HL
// hierarchy's numbering and parents. One per interchange; not thread-safe.
namespace halcyra::x12utils::guide {

class EnvelopeChecks final : public GuideChecks {
 public:
  // The guide says which HL level stands under which (its HL loops' nesting).
  explicit EnvelopeChecks(const CompiledGuide& guide);

  void Segment(const CompiledLoop* loop, const X12Segment& segment, ProblemLog& log) override;
  void LoopEnd(const CompiledLoop& /*loop*/, ProblemLog& /*log*/) override {}
  void End(ProblemLog& /*log*/) override {}

 private:
  struct Level {
    std::string code;      // HL03
    bool children = true;  // HL04 is not "0"
  };

  void Hierarchy(const X12Segment& segment, ProblemLog& log);
  void Trailer(const X12Segment& segment, ProblemLog& log);
  void AddParentLevels(const CompiledLoop& loop, const std::string& parent);

  std::map<std::string, std::string, std::less<>> parent_level_;  // HL03 -> its parent's
  std::string interchange_control_, group_control_, transaction_control_;
  long groups_ = 0, transactions_ = 0, segments_ = 0;
  bool in_transaction_ = false;
  std::unordered_map<std::string, Level> levels_;  // the transaction's HLs by HL01
  long last_hl_ = 0;
};

}  // namespace halcyra::x12utils::guide
