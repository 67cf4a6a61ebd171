#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "x12utils/GuideWalker.h"

// The named checks of the acknowledgements, which their tables cannot express: a
// 999's group verdict and accepted count (AK9) agree with its sets' verdicts (IK5),
// and no set is accepted outright with errors reported; a 277CA's accepted and
// rejected counts and amounts (QTY, AMT of the submitter's and each provider's level)
// agree with the claims under them (each claim's first STC: STC03 WQ accepted, U
// rejected, STC04 its charge). One per interchange; not thread-safe.
namespace halcyra::x12utils::guide {

class ImplementationAcknowledgementChecks final : public GuideChecks {
 public:
  void Segment(const CompiledLoop* loop, const X12Segment& segment, ProblemLog& log) override;
  void LoopEnd(const CompiledLoop& /*loop*/, ProblemLog& /*log*/) override {}
  void End(ProblemLog& /*log*/) override {}

 private:
  void SetVerdict(const X12Segment& segment, ProblemLog& log);
  void GroupVerdict(const X12Segment& segment, ProblemLog& log);

  long sets_ = 0;      // AK2s answered
  long accepted_ = 0;  // of them, IK5 A or E
  bool set_errors_ = false;
};

class ClaimAcknowledgementChecks final : public GuideChecks {
 public:
  void Segment(const CompiledLoop* loop, const X12Segment& segment, ProblemLog& log) override;
  void LoopEnd(const CompiledLoop& loop, ProblemLog& log) override;
  void End(ProblemLog& /*log*/) override {}

 private:
  // A level's stated totals (its QTY and AMT) and what its claims add up to.
  // Each by kind: accepted and rejected claims, then their charges in cents.
  struct Totals {
    explicit Totals(std::string at) : loop(std::move(at)) {}
    std::string loop;  // where the totals stand: 2200B or 2200C
    std::array<std::optional<long long>, 4> stated{};
    std::array<std::size_t, 4> segments{};
    std::array<long long, 4> counted{};
    bool charges_known = true;
  };

  static void Record(Totals& totals, const X12Segment& segment);
  void Claim(const X12Segment& segment);
  static void Compare(const Totals& totals, ProblemLog& log);

  Totals receiver_{"2200B"};
  Totals provider_{"2200C"};
  bool claim_status_seen_ = true;  // the current claim's first STC has been counted
};

}  // namespace halcyra::x12utils::guide
