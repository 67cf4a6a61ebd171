#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "x12utils/CompiledGuide.h"
#include "x12utils/ProblemLog.h"
#include "x12utils/X12Tokens.h"

// The one engine that checks an interchange against a guide's table, segment by
// segment: where each segment stands in the guide's loops (order, repeats, loops
// entered and left, required segments and loops missing, situational rules), and
// each element against its use (required or not used, type, length, code list,
// composites, syntax notes). What the table cannot say (sums, numbering, check
// digits) is left to a guide's named checks, which see every segment too. One walker
// per interchange; not thread-safe.
namespace halcyra::x12utils::guide {

// The checks of a guide that its table cannot express.
class GuideChecks {
 public:
  virtual ~GuideChecks() = default;
  // A segment, in the loop it was placed in (nullptr when it has no place).
  virtual void Segment(const CompiledLoop* loop, const X12Segment& segment, ProblemLog& log) = 0;
  // A loop left: its last segment has been seen.
  virtual void LoopEnd(const CompiledLoop& loop, ProblemLog& log) = 0;
  virtual void End(ProblemLog& log) = 0;
};

class GuideWalker {
 public:
  GuideWalker(const CompiledGuide& guide, char component_separator, ProblemLog& log,
              GuideChecks& checks);

  void Segment(const X12Segment& segment);
  // After the last segment: every open loop is left.
  void End();

 private:
  struct Frame {
    const CompiledLoop* loop = nullptr;
    int cursor = 0;
    std::vector<std::uint16_t> counts;  // by item
    std::vector<std::string> watched;   // by watch slot
    // Items reported missing, with their problem's index; loops an unplaced segment
    // was said to belong in.
    std::vector<std::pair<int, std::size_t>> missing;
    std::vector<int> hinted;
  };
  struct Place {
    int depth = 0;
    int item = 0;
  };

  bool Matches(const CompiledItem& item, const X12Segment& segment) const;
  std::optional<Place> Find(const X12Segment& segment) const;
  void Enter(const CompiledLoop& loop, const X12Segment& segment);
  void Count(Frame& frame, int item, const X12Segment& segment);
  void Leave(int depth);
  void CheckPassed(Frame& frame, int from, int to);
  bool Required(const CompiledItem& item) const;
  void NoPlace(const X12Segment& segment);
  void ReportUnplaced(const X12Segment& segment, const CompiledSegment* spec);
  void AddUnplaced(std::string what);

  void CheckElements(const CompiledSegment& use, const X12Segment& segment);
  void CheckElement(const CompiledSegment& use, const CompiledElement& rule, int position,
                    const X12Element& element, const X12Segment& segment);
  void CheckComposite(const CompiledSegment& use, const CompiledElement& rule, int position,
                      std::string_view text, const X12Segment& segment);
  void CheckValue(const CompiledSegment& use, const CompiledValue& rule, int position,
                  int component, std::string_view text, std::uint8_t classes);
  void CheckNotes(const CompiledSegment& use, const X12Segment& segment);
  bool Holds(const CompiledCondition& condition, const X12Segment* segment) const;
  // "NM1*IL": a segment use's ID and its first key code.
  std::string Identified(std::string_view id, const CompiledSegment* use) const;

  const CompiledGuide& guide_;
  char component_separator_;
  ProblemLog& log_;
  GuideChecks& checks_;
  std::vector<Frame> frames_;  // reused: frames_[0 .. depth_) are open
  int depth_ = 0;
  std::size_t claim_depth_ = 0;  // the frame that names the claim, + 1; 0 for none
  // The run of segments without a place: its last segment, length and problem.
  std::size_t last_unplaced_ = 0;
  std::size_t unplaced_run_ = 0;
  std::size_t unplaced_index_ = 0;
  std::string unplaced_what_;
};

}  // namespace halcyra::x12utils::guide
