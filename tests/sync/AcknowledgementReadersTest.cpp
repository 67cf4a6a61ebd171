// The 999 and 277CA readers against the golden acknowledgements of the golden 5010
// interchange, and the bodies they must refuse.
#include <gtest/gtest.h>

#include "GoldenSegments.h"
#include "sync/AcknowledgementSegments.h"
#include "sync/ClaimAcknowledgement.h"
#include "sync/ClaimStatusTexts.h"
#include "sync/FunctionalAcknowledgement.h"

using namespace halcyra::sync;

namespace {

std::vector<std::string> Golden(const std::string& name) {
  std::vector<std::string> segments = GoldenSegments(name);
  EXPECT_GT(segments.size(), 5u) << name;
  return segments;
}

// A golden body with segment `at` (from 0) replaced by `replacement`; "" removes it.
std::vector<std::string> Changed(std::vector<std::string> segments, std::size_t at,
                                 const std::string& replacement) {
  if (replacement.empty())
    segments.erase(segments.begin() + static_cast<long>(at));
  else
    segments[at] = replacement;
  return segments;
}

std::size_t IndexOf(const std::vector<std::string>& segments, const std::string& start) {
  for (std::size_t i = 0; i < segments.size(); ++i)
    if (segments[i].rfind(start, 0) == 0) return i;
  ADD_FAILURE() << "no segment " << start;
  return 0;
}

// The SE of a changed body recounted, so only the change under test is wrong.
std::vector<std::string> Recounted(std::vector<std::string> segments) {
  const std::size_t st = IndexOf(segments, "ST*");
  const std::size_t se = IndexOf(segments, "SE*");
  segments[se] = "SE*" + std::to_string(se - st + 1) + "*0001";
  return segments;
}

template <class Read>
std::string RefusalOf(Read read, const std::vector<std::string>& segments) {
  try {
    read(segments);
  } catch (const acknowledgement::Malformed& malformed) {
    return malformed.what();
  }
  return "accepted";
}

}  // namespace

TEST(FunctionalAcknowledgementReader, ReadsTheGoldenAcknowledgement) {
  const FunctionalAcknowledgement ack =
      ReadFunctionalAcknowledgement(Golden("acknowledgement999.x12"));
  EXPECT_EQ(ack.control_number, "000000501");
  EXPECT_EQ(ack.group_control, "123");
  EXPECT_EQ(ack.group_version, "005010X222A1");
  EXPECT_EQ(ack.status, "P");
  EXPECT_EQ(ack.included, 4);
  EXPECT_EQ(ack.received, 4);
  EXPECT_EQ(ack.accepted, 3);
  ASSERT_EQ(ack.sets.size(), 4u);
  EXPECT_EQ(ack.RejectedSets(), std::vector<std::string>{"0003"});
  EXPECT_FALSE(ack.GroupRejected());
  EXPECT_TRUE(ack.HasErrors());
  const SetAcknowledgement& rejected = ack.sets[2];
  EXPECT_EQ(rejected.codes, std::vector<std::string>{"5"});
  ASSERT_EQ(rejected.faults.size(), 1u);
  const SegmentFault& fault = rejected.faults[0];
  EXPECT_EQ(fault.segment_id + " " + fault.position + " " + fault.loop + " " + fault.code,
            "NM1 7 2010AA 8");
  ASSERT_EQ(fault.elements.size(), 1u);
  EXPECT_EQ(fault.elements[0].position + " " + fault.elements[0].data_number + " " +
                fault.elements[0].code + " " + fault.elements[0].bad_value,
            "9 67 I12 12453195");
}

// Which sets a 999 rejects, by its AK9 and IK5 codes.
TEST(FunctionalAcknowledgementReader, RejectsTheSetsItsCodesSay) {
  const struct {
    const char* name;
    std::vector<std::string> body;  // AK2..AK9, ST/AK1 and trailers added
    bool group_rejected;
    std::vector<std::string> rejected;
    bool errors;
  } cases[] = {
      {"all accepted",
       {"AK2*837*0001", "IK5*A", "AK2*837*0002", "IK5*A", "AK9*A*2*2*2"},
       false,
       {},
       false},
      {"accepted, no sets listed", {"AK9*A*2*2*2"}, false, {}, false},
      {"accepted with errors",
       {"AK2*837*0001", "IK3*REF*9*2300*8", "IK4*2*127*6*X~Y", "IK5*E", "AK9*E*1*1*1"},
       false,
       {},
       true},
      {"partially accepted",
       {"AK2*837*0001", "IK5*A", "AK2*837*0002", "IK5*R*5", "AK9*P*2*2*1"},
       false,
       {"0002"},
       true},
      {"every set rejected",
       {"AK2*837*0001", "IK5*R*5", "AK2*837*0002", "IK5*R*2", "AK9*R*2*2*0"},
       true,
       {"0001", "0002"},
       true},
      {"group rejected, no set listed", {"AK9*R*2*2*0*2"}, true, {}, true},
      {"authentication failures", {"AK2*837*0001", "IK5*M*8", "AK9*M*1*1*0"}, true, {"0001"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> segments = {
        "ISA*00*          *00*          *ZZ*870123456      *ZZ*12345          *261216*0910*^*00501*"
        "000000501*0*P*:",
        "GS*FA*870123456*HARBORAPP*20261216*0910*501*X*005010X231A1", "ST*999*0001*005010X231A1",
        "AK1*HC*123*005010X222A1"};
    segments.insert(segments.end(), c.body.begin(), c.body.end());
    for (const char* trailer : {"SE*0*0001", "GE*1*501", "IEA*1*000000501"})
      segments.push_back(trailer);
    const FunctionalAcknowledgement ack = ReadFunctionalAcknowledgement(Recounted(segments));
    EXPECT_EQ(ack.GroupRejected(), c.group_rejected);
    EXPECT_EQ(ack.RejectedSets(), c.rejected);
    EXPECT_EQ(ack.HasErrors(), c.errors);
  }
}

TEST(FunctionalAcknowledgementReader, RefusesWhatIsNotA999OfTheGuide) {
  const std::vector<std::string> golden = Golden("acknowledgement999.x12");
  const std::size_t ak1 = IndexOf(golden, "AK1");
  const std::size_t ak9 = IndexOf(golden, "AK9");
  const std::size_t first_ak2 = IndexOf(golden, "AK2");
  const std::size_t ik5_rejected = IndexOf(golden, "IK5*R");
  const struct {
    const char* name;
    std::vector<std::string> body;
    const char* reason;
  } cases[] = {
      {"no AK1", Recounted(Changed(golden, ak1, "")), "has no AK1"},
      {"no AK9", Recounted(Changed(golden, ak9, "")), "has no AK9"},
      {"IK5 without AK2", Recounted(Changed(golden, first_ak2, "")), "IK5 outside an AK2 loop"},
      {"AK2 without IK5", Recounted(Changed(golden, ik5_rejected, "")), "has no IK5"},
      {"accepted count wrong", Changed(golden, ak9, "AK9*P*4*4*2"), "AK904 says 2 accepted"},
      {"received over included", Changed(golden, ak9, "AK9*P*3*4*3"), "do not add up"},
      {"accepted with a rejected set", Changed(golden, ak9, "AK9*A*4*4*4"), "AK904 says 4"},
      {"unknown set status", Changed(golden, ik5_rejected, "IK5*Q*5"), "IK501 \"Q\""},
      {"rejected without a reason", Changed(golden, first_ak2 + 1, "IK5*R"), "without a reason"},
      {"segment count wrong", Changed(golden, IndexOf(golden, "SE*"), "SE*13*0001"),
       "SE01 says 13"},
      {"trailer of another set", Changed(golden, IndexOf(golden, "SE*"), "SE*14*0002"),
       "does not repeat ST02"},
      {"not a 999", Changed(golden, IndexOf(golden, "ST*"), "ST*997*0001"), "is no 999"},
      {"not an acknowledgement group", Changed(golden, 1, "GS*HC*A*B*20261216*0910*501*X*1"),
       "is no functional acknowledgement"},
      {"no ISA", Changed(golden, 0, "ISA*00"), "full ISA"},
      {"nothing after AK1",
       {golden.begin(), golden.begin() + static_cast<long>(ak1) + 1},
       "has no AK9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string reason = RefusalOf(ReadFunctionalAcknowledgement, c.body);
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;
  }
}

TEST(ClaimAcknowledgementReader, ReadsTheGoldenAcknowledgement) {
  const ClaimAcknowledgementSet set = ReadClaimAcknowledgement(Golden("acknowledgement277ca.x12"));
  EXPECT_EQ(set.control_number, "000000502");
  EXPECT_EQ(set.batch_control, "000000123");
  EXPECT_EQ(set.reference, "277CA000000502");
  ASSERT_EQ(set.claims.size(), 3u);
  const ClaimAcknowledgement& accepted = set.claims[0];
  EXPECT_EQ(accepted.patient_control_number, "PCN1");
  EXPECT_EQ(accepted.Outcome(), ClaimOutcome::kAccepted);
  EXPECT_EQ(accepted.payer_claim_number, "CH2026121600001");
  EXPECT_EQ(accepted.trace, "TRC000000123-1");
  const ClaimAcknowledgement& rejected = set.claims[1];
  EXPECT_EQ(rejected.patient_control_number, "PCN2");
  EXPECT_EQ(rejected.Outcome(), ClaimOutcome::kRejected);
  ASSERT_EQ(rejected.statuses.size(), 2u);
  EXPECT_EQ(rejected.statuses[0].entity, "IL");
  EXPECT_EQ(rejected.statuses[1].category + ":" + rejected.statuses[1].status + ":" +
                rejected.statuses[1].entity,
            "A7:562:85");
  EXPECT_EQ(rejected.payer_claim_number, "");
  EXPECT_EQ(set.claims[2].patient_control_number, "PCN4");
  EXPECT_EQ(set.claims[2].Outcome(), ClaimOutcome::kDuplicate);
  // What a person reads: the codes in words, with the parties they name.
  EXPECT_EQ(ClaimReason(rejected),
            "Rejected, information not valid: information missing or not valid (insured or "
            "subscriber) [A7:21]; the entity's National Provider Identifier (billing provider) "
            "[A7:562]");
  EXPECT_EQ(ClaimReason(accepted),
            "Accepted into adjudication: accepted for processing [A2:20]; payer claim number "
            "CH2026121600001");
}

// A claim's result by its first STC composite and its action code.
TEST(ClaimAcknowledgementReader, MapsEveryCategoryToAClaimResult) {
  const struct {
    const char* stc;
    ClaimOutcome outcome;
    const char* reason_start;
  } cases[] = {
      {"STC*A1:19:PR*20261216*WQ*300", ClaimOutcome::kAccepted, "Received (not yet accepted"},
      {"STC*A2:20*20261216*WQ*300", ClaimOutcome::kAccepted, "Accepted into adjudication"},
      {"STC*A0:16:PR*20261216**300", ClaimOutcome::kAccepted, "Forwarded to another entity"},
      {"STC*A5:20*20261216**300", ClaimOutcome::kAccepted, "Split on acceptance"},
      {"STC*A3:78*20261216*U*300", ClaimOutcome::kDuplicate, "Returned unprocessed"},
      {"STC*A3:21*20261216*U*300", ClaimOutcome::kRejected, "Returned unprocessed"},
      {"STC*A4:35*20261216*U*300", ClaimOutcome::kRejected, "Not found by the payer"},
      {"STC*A6:164:IL*20261216*U*300", ClaimOutcome::kRejected, "Rejected, information missing"},
      {"STC*A7:178*20261216*U*300", ClaimOutcome::kRejected, "Rejected, information not valid"},
      {"STC*A8:400*20261216*U*300", ClaimOutcome::kRejected, "Rejected, fields in error"},
      // A rejection category the payer still marks as accepted (WQ) is accepted.
      {"STC*A7:21*20261216*WQ*300", ClaimOutcome::kAccepted, "Rejected, information not valid"},
  };
  const std::vector<std::string> golden = Golden("acknowledgement277ca.x12");
  const std::size_t stc = IndexOf(golden, "STC*A2:20");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stc);
    const bool accepted = c.outcome == ClaimOutcome::kAccepted;
    // The batch's counts follow the claim, so only the claim's mapping is tested.
    std::vector<std::string> body = Changed(golden, stc, c.stc);
    body = Changed(body, IndexOf(body, "QTY*90"), accepted ? "QTY*90*1" : "QTY*90*0");
    body = Changed(body, IndexOf(body, "QTY*AA"), accepted ? "QTY*AA*2" : "QTY*AA*3");
    const ClaimAcknowledgement claim = ReadClaimAcknowledgement(body).claims[0];
    EXPECT_EQ(claim.Outcome(), c.outcome);
    EXPECT_EQ(ClaimReason(claim).rfind(c.reason_start, 0), 0u) << ClaimReason(claim);
  }
  // Codes without words read as codes.
  EXPECT_EQ(StatusText("9999"), "status code 9999");
  EXPECT_EQ(EntityText("ZZ"), "entity ZZ");
  EXPECT_EQ(CategoryText("A9"), "category A9");
}

TEST(ClaimAcknowledgementReader, RefusesWhatIsNotA277CAOfTheGuide) {
  const std::vector<std::string> golden = Golden("acknowledgement277ca.x12");
  const std::size_t pcn1 = IndexOf(golden, "TRN*2*PCN1");
  const std::size_t stc1 = IndexOf(golden, "STC*A2:20");
  const struct {
    const char* name;
    std::vector<std::string> body;
    const char* reason;
  } cases[] = {
      {"claim without TRN*2", Recounted(Changed(golden, pcn1, "")), "before its TRN*2"},
      {"claim without STC", Recounted(Changed(golden, stc1, "")), "claim PCN1 has no STC"},
      {"STC01 not category:status", Changed(golden, stc1, "STC*A2*20261216*WQ*300"),
       "is not category:status"},
      {"STC01 of another category", Changed(golden, stc1, "STC*P1:20*20261216*WQ*300"),
       "is not category:status"},
      {"STC10 not category:status",
       Changed(golden, IndexOf(golden, "STC*A7"), "STC*A7:21:IL*20261216*U*310******A7"), "STC10"},
      {"accepted count wrong", Changed(golden, IndexOf(golden, "QTY*90"), "QTY*90*2"),
       "do not add up"},
      {"rejected count wrong", Changed(golden, IndexOf(golden, "QTY*AA"), "QTY*AA*1"),
       "do not add up"},
      {"no submitter trace", Recounted(Changed(golden, IndexOf(golden, "TRN*2*000000123"), "")),
       "submitter's level has no TRN*2"},
      {"claim under the submitter", Changed(golden, IndexOf(golden, "HL*4*3*PT"), "HL*4*2*PT"),
       "is not under a level 19"},
      {"level repeated", Changed(golden, IndexOf(golden, "HL*4*3*PT"), "HL*3*3*PT"), "repeated"},
      {"unknown level", Changed(golden, IndexOf(golden, "HL*4*3*PT"), "HL*4*3*22"), "HL03 \"22\""},
      {"segment count wrong", Changed(golden, IndexOf(golden, "SE*"), "SE*36*0001"),
       "SE01 says 36"},
      {"not a 277", Changed(golden, IndexOf(golden, "ST*"), "ST*276*0001*005010X214"), "is no 277"},
      {"not a claim acknowledgement group",
       Changed(golden, 1, "GS*FA*870123456*HARBORAPP*20261216*0910*502*X*005010X214"),
       "is no claim acknowledgement"},
      {"no BHT", Recounted(Changed(golden, IndexOf(golden, "BHT"), "")), "expected BHT"},
      {"segments after the IEA",
       [&] {
         auto body = golden;
         body.push_back("HL*9*3*PT");
         return body;
       }(),
       "segments follow the IEA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string reason = RefusalOf(ReadClaimAcknowledgement, c.body);
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  }
}
