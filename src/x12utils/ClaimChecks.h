#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "x12utils/GuideWalker.h"

// The named checks of the 837 Professional guides, which a payer's front end applies
// beyond the table: a claim's charge is the sum of its lines', every line adjudication
// balances and names one of the claim's other payers, whose paid amount is the sum of
// what it paid on the lines, the purchased services' total is the sum of their
// charges, lines are numbered from 1 and point at diagnoses that are there, dates are
// real and not after the interchange, NPIs carry their check digit, phones ten digits
// and ZIP codes five or nine. One per interchange; not thread-safe.
namespace halcyra::x12utils::guide {

class ClaimChecks final : public GuideChecks {
 public:
  // `purchased_total`: the guide has the claim's total of purchased services (AMT*NE),
  // which 005010 dropped.
  ClaimChecks(char component_separator, bool purchased_total)
      : component_separator_(component_separator), purchased_total_required_(purchased_total) {}

  void Segment(const CompiledLoop* loop, const X12Segment& segment, ProblemLog& log) override;
  void LoopEnd(const CompiledLoop& loop, ProblemLog& log) override;
  void End(ProblemLog& /*log*/) override {}

 private:
  // An other payer of the claim (2320) and what the lines say it paid.
  struct OtherPayer {
    std::string id;  // 2330B NM109
    std::optional<long long> paid;
    std::size_t paid_segment = 0;
    long long lines_paid = 0;
    bool any_line = false;
  };

  void Claim(const X12Segment& segment, ProblemLog& log);
  void Line(const X12Segment& segment, ProblemLog& log);
  void Adjudication(const X12Segment& segment, ProblemLog& log);
  void Amount(const CompiledLoop& loop, const X12Segment& segment, ProblemLog& log);
  void Dates(const X12Segment& segment, ProblemLog& log);
  void Identifiers(const CompiledLoop* loop, const X12Segment& segment, ProblemLog& log);
  void EndClaim(ProblemLog& log);

  char component_separator_;
  bool purchased_total_required_;
  std::string interchange_date_;  // GS04

  // The claim.
  std::size_t claim_segment_ = 0;
  std::optional<long long> charge_;
  long long line_charges_ = 0;
  bool charges_known_ = true;
  std::uint32_t diagnoses_ = 0;  // bit n: HIn holds a diagnosis
  long lines_ = 0;
  std::optional<long long> purchased_total_;  // AMT*NE
  std::size_t purchased_segment_ = 0;
  long long purchased_lines_ = 0;  // PS102
  bool any_purchased_line_ = false;
  std::vector<OtherPayer> other_payers_;
  bool unknown_payer_ = false;  // a line adjudication names none of them

  // The line and its adjudication.
  std::optional<long long> line_charge_;
  std::optional<long long> line_paid_;
  std::size_t adjudication_segment_ = 0;
  long long adjusted_ = 0;
};

}  // namespace halcyra::x12utils::guide
