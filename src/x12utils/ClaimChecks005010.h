#pragma once

#include <cstddef>
#include <string>

#include "x12utils/GuideWalker.h"

// The named checks 005010 adds for professional claims: diagnosis codes carry
// ICD-10's shape under its qualifiers (ABK, ABF), a claim's diagnoses are in the code
// set of its service dates (ICD-9's BK and BF only when every service is before ICD-10
// began), the other HI qualifiers pair with the first, the billing provider's address
// is a street address (no post office or lock box) and, as the service facility's,
// has a nine-digit ZIP code. One per interchange; not thread-safe.
namespace halcyra::x12utils::guide {

class ClaimChecks005010 final : public GuideChecks {
 public:
  explicit ClaimChecks005010(char component_separator)
      : component_separator_(component_separator) {}

  void Segment(const CompiledLoop* loop, const X12Segment& segment, ProblemLog& log) override;
  void LoopEnd(const CompiledLoop& loop, ProblemLog& log) override;
  void End(ProblemLog& /*log*/) override {}

 private:
  void Diagnoses(const X12Segment& segment, ProblemLog& log);
  void ServiceDate(const X12Segment& segment);
  void EndClaim(ProblemLog& log);

  char component_separator_;
  // The claim's diagnoses: the HI that holds them and its code set's qualifier.
  std::size_t diagnosis_segment_ = 0;
  std::string diagnosis_qualifier_;  // "ABK" or "BK"; empty: none yet
  bool any_hi_ = false;              // without any, the table reports HI missing
  std::string last_service_;         // CCYYMMDD: the latest service date
};

}  // namespace halcyra::x12utils::guide
