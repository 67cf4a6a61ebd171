// What the simulated clearinghouse writes into its 005010 answers for each outcome
// of its review: the 999's IK5 and AK9 codes and the 277CA's claim statuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Answers5010.h"
#include "ClaimReview.h"

namespace {

using namespace clearinghouse_sim;

// A review of one group "HC" 005010X222A1 with the given sets and one claim per set
// (claim "C<n>" in set n, charge 10).
struct SetOutcome {
  bool accepted = true;
  const char* ak5 = "";             // when rejected
  bool noted = false;               // a finding that does not reject the set
  std::vector<Edit> claim_reasons;  // the set's claim
  bool duplicate = false;
};

struct Case {
  const char* name;
  std::vector<SetOutcome> sets;
  const char* group_error;
  std::vector<std::string> ik5;  // per set
  std::string ak9;
  std::vector<std::string> statuses;  // "CLM01 STC01 STC03 [STC10 [STC11]]" per STC of a claim
};

SetOutcome Clean() {
  return {true, "", false, {}, false};
}
SetOutcome Rejected(const char* ak5) {
  return {false, ak5, false, {}, false};
}
SetOutcome Noted() {
  return {true, "", true, {}, false};
}
SetOutcome Duplicate() {
  return {true, "", false, {}, true};
}
SetOutcome ClaimFaults(std::vector<Edit> reasons) {
  return {true, "", false, reasons, false};
}

Finding FindingOf(Edit edit) {
  Finding finding("NM1", "NM109", "12345", "planted", edit);
  finding.position = 7;
  finding.loop = "2010AA";
  finding.element_number = "67";
  return finding;
}

InterchangeReview ReviewOf(const Case& c, std::vector<bool>& duplicates) {
  InterchangeReview review;
  review.control_number = "000000042";
  review.group_type = "HC";
  review.group_control = "42";
  review.group.version = "005010X222A1";
  review.group.date = "20261216";
  review.group.time = "0905";
  review.group_error = c.group_error;
  for (std::size_t i = 0; i < c.sets.size(); ++i) {
    const SetOutcome& outcome = c.sets[i];
    ReviewedSet set;
    set.control = "000" + std::to_string(i + 1);
    set.code = "837";
    set.accepted = outcome.accepted;
    set.ak5_code = outcome.ak5;
    if (outcome.noted || !outcome.accepted)
      set.findings.push_back(FindingOf(Edit::kNpiNotTenDigits));
    review.sets.push_back(set);
    ReviewedClaim claim;
    claim.number = "C" + std::to_string(i + 1);
    claim.set_control = set.control;
    claim.ordinal = i + 1;
    claim.total = "10";
    for (Edit edit : outcome.claim_reasons) claim.reasons.push_back(FindingOf(edit));
    review.claims.push_back(claim);
    duplicates.push_back(outcome.duplicate);
  }
  return review;
}

std::vector<std::string> Elements(const std::string& segment) {
  std::vector<std::string> elements;
  std::size_t from = 0;
  for (std::size_t star; (star = segment.find('*', from)) != std::string::npos; from = star + 1)
    elements.push_back(segment.substr(from, star - from));
  elements.push_back(segment.substr(from));
  return elements;
}

std::vector<std::string> Starting(const std::vector<std::string>& segments, const char* id) {
  std::vector<std::string> found;
  for (const std::string& segment : segments)
    if (segment.rfind(id, 0) == 0) found.push_back(segment);
  return found;
}

std::vector<std::string> ClaimStatuses(const std::vector<std::string>& segments) {
  std::vector<std::string> statuses;
  std::string claim;
  for (const std::string& segment : segments) {
    const auto e = Elements(segment);
    if (e[0] == "TRN" && e[1] == "2" && e[2][0] == 'C') claim = e[2];
    if (e[0] != "STC" || e[1].rfind("A1:", 0) == 0) continue;
    std::string text = claim + " " + e[1] + " " + e[3];
    for (std::size_t i = 10; i < e.size(); ++i) text += " " + e[i];
    statuses.push_back(text);
  }
  return statuses;
}

const Case kCases[] = {
    {"accepted", {Clean()}, "", {"IK5*A"}, "AK9*A*1*1*1", {"C1 A2:20 WQ"}},
    {"accepted with errors", {Noted()}, "", {"IK5*E"}, "AK9*E*1*1*1", {"C1 A2:20 WQ"}},
    {"one set of two rejected",
     {Clean(), Rejected("5")},
     "",
     {"IK5*A", "IK5*R*5"},
     "AK9*P*2*2*1",
     {"C1 A2:20 WQ"}},
    {"segment count wrong", {Rejected("4")}, "", {"IK5*R*4"}, "AK9*R*1*1*0", {}},
    {"group trailer count wrong", {Rejected("5")}, "5", {"IK5*R*5"}, "AK9*R*1*1*0*5", {}},
    {"duplicate", {Duplicate()}, "", {"IK5*A"}, "AK9*A*1*1*1", {"C1 A3:78 U"}},
    {"charges out of balance",
     {ClaimFaults({Edit::kChargesOutOfBalance})},
     "",
     {"IK5*A"},
     "AK9*A*1*1*1",
     {"C1 A7:400 U"}},
    {"four findings: STC01, STC10, STC11, then a second STC",
     {ClaimFaults({Edit::kSubscriberIdMissing, Edit::kChargesOutOfBalance,
                   Edit::kClaimNumberMissing, Edit::kChargesOutOfBalance})},
     "",
     {"IK5*A"},
     "AK9*A*1*1*1",
     {"C1 A6:164:IL U A7:400 A6:21", "C1 A7:400 U"}},
};

TEST(Answers5010, EachReviewOutcomeGetsItsAcknowledgementCodes) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<bool> duplicates;
    const InterchangeReview review = ReviewOf(c, duplicates);
    const ReplyControl reply = ReplyFor(review, 77);
    const auto fa = ImplementationAcknowledgement(review, reply);
    EXPECT_EQ(Starting(fa, "IK5*"), c.ik5);
    EXPECT_EQ(Starting(fa, "AK9*"), std::vector<std::string>{c.ak9});
    const auto ca = ClaimAcknowledgement(review, duplicates, reply);
    EXPECT_EQ(ClaimStatuses(ca), c.statuses);
    EXPECT_EQ(ca.empty(), c.statuses.empty());
  }
}

// Every segment count and control number of the three answers agrees with itself.
TEST(Answers5010, TrailersCountTheirSegmentsAndRepeatTheirControlNumbers) {
  std::vector<bool> duplicates;
  const InterchangeReview review = ReviewOf(kCases[2], duplicates);
  const ReplyControl reply = ReplyFor(review, 900000007);
  for (const auto& segments :
       {Ta1Interchange(review, reply), ImplementationAcknowledgement(review, reply),
        ClaimAcknowledgement(review, duplicates, reply)}) {
    const auto isa = Elements(segments.front());
    ASSERT_EQ(isa.size(), 17u);
    EXPECT_EQ(isa[11], "^");
    EXPECT_EQ(isa[12], "00501");
    EXPECT_EQ(isa[13], "900000007");
    EXPECT_EQ(segments.front().size(), 105u);
    EXPECT_EQ(segments.back(),
              std::string("IEA*") + (segments.size() > 3 ? "1" : "0") + "*900000007");
    if (segments.size() == 3) continue;  // the TA1
    EXPECT_EQ(Elements(segments[1])[6], "900000007");
    EXPECT_EQ(segments[segments.size() - 2], "GE*1*900000007");
    EXPECT_EQ(segments[segments.size() - 3], "SE*" + std::to_string(segments.size() - 4) + "*0001");
  }
}

}  // namespace
