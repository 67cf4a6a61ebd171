// The claim page with --claim-results: what the clearinghouse makes of a posted
// interchange, and that the same interchange posted again is answered once.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PlantedFaults5010.h"
#include "PracticeAccount.h"
#include "ScopedEnv.h"
#include "SimulatorBroker.h"
#include "SimulatorProcess.h"
#include "connector/broker/VEVidUvuZovuzov.h"
#include "connector/envelope/QvlEnvelope.h"

namespace {

using halcyra::connector::envelope::QvlEnvelope;

// One claim per transaction set: {CLM01, CLM02, SV102 charges}.
struct Claim {
  std::string number, total;
  std::vector<std::string> charges;
};

std::string Document(const std::string& isa13, const std::vector<Claim>& claims,
                     const std::string& iea02 = {}, int se_extra = 0) {
  std::string xml = "<DATA UserName=\"practice1\"><ISA ISA00=\"ISA\" ISA13=\"" + isa13 +
                    "\" ISA15=\"P\"/><GS GS00=\"GS\" GS01=\"HC\" GS06=\"7\"/>";
  int set = 0;
  for (const Claim& claim : claims) {
    char control[16];
    std::snprintf(control, sizeof control, "%04d", ++set);
    int segments = 5;  // ST, HL, NM1, CLM, SE
    xml += std::string("<ST ST00=\"ST\" ST01=\"837\" ST02=\"") + control +
           "\"/><HL HL00=\"HL\"><NM1 NM100=\"NM1\" NM101=\"IL\" NM109=\"M1\"/><CLM CLM00=\"CLM\" "
           "CLM01=\"" +
           claim.number + "\" CLM02=\"" + claim.total + "\"/>";
    for (const std::string& charge : claim.charges) {
      xml += "<SV1 SV100=\"SV1\" SV102=\"" + charge + "\"/>";
      ++segments;
    }
    xml += "</HL><SE SE00=\"SE\" SE01=\"" + std::to_string(segments + se_extra) + "\" SE02=\"" +
           control + "\"/>";
  }
  return xml + "<GE GE00=\"GE\" GE01=\"" + std::to_string(set) +
         "\" GE02=\"7\"/><IEA IEA00=\"IEA\" IEA01=\"1\" IEA02=\"" +
         (iea02.empty() ? isa13 : iea02) + "\"/></DATA>";
}

// The segment document the client posts for an X12 text: one element per segment with
// its values as attributes, the segments of a hierarchical level inside its HL.
std::string DocumentOf(const std::string& x12) {
  pugi::xml_document document;
  pugi::xml_node data = document.append_child("DATA");
  data.append_attribute("UserName") = "practice1";
  pugi::xml_node parent = data;
  for (std::size_t at = 0; at < x12.size();) {
    const std::size_t end = x12.find('~', at);
    std::vector<std::string> elements;
    for (std::size_t from = at;;) {
      const std::size_t star = std::min(x12.find('*', from), end);
      elements.push_back(x12.substr(from, star - from));
      if (star == end) break;
      from = star + 1;
    }
    const std::string& id = elements[0];
    if (id == "HL" || id == "SE") parent = data;
    pugi::xml_node segment = parent.append_child(id.c_str());
    for (std::size_t n = 0; n < elements.size(); ++n) {
      const std::string name = id + (n < 10 ? "0" : "") + std::to_string(n);
      segment.append_attribute(name.c_str()) = n == 0 ? id.c_str() : elements[n].c_str();
    }
    if (id == "HL") parent = segment;
    at = end + 2;  // past "~\n"
  }
  std::ostringstream text;
  document.save(text, "", pugi::format_raw);
  return text.str();
}

// `from` replaced by `to` everywhere in `text`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
    text.replace(at, from.size(), to), at += to.size();
  return text;
}

// Posts a claim document; the reply, or "" when the post failed.
std::string PostTo(SimulatorProcess& sim, const std::string& document) {
  halcyra::connector::broker::VEVidUvuZovuzov broker;
  PointAtSimulator(broker, sim, kUser, kPassword, "/QvlHIPAAEng/QvlDocFormSubmit.asp");
  std::string body = document;
  int err_no = 0;
  return broker.SendRequest(0, body, err_no) ? body : std::string();
}

// The waiting messages, each as its segments (X12) or its error items
// ("REF|CODE|MESSAGE", notifications), oldest first; acknowledged as read.
std::vector<std::vector<std::string>> MessagesOf(SimulatorProcess& sim) {
  halcyra::connector::broker::VEVidUvuZovuzov broker;
  PointAtSimulator(broker, sim, kUser, kPassword, "/qvlhipaaeng/QvlDirList.asp");
  std::string body = R"(<RQ><RH UN="practice1" SZ="200" MM="True" CP="1"/></RQ>)";
  int err_no = 0;
  EXPECT_TRUE(broker.SendRequest(1, body, err_no));
  pugi::xml_document reply;
  reply.load_string(body.c_str());
  std::vector<std::vector<std::string>> messages;
  std::string acks;
  for (pugi::xml_node msg : reply.document_element().children()) {
    acks += std::string("<Msg ID=\"") + msg.attribute("MsgID").value() + "\"/>";
    QvlEnvelope envelope;
    EXPECT_TRUE(envelope.LoadNode(msg.child("Envelope")));
    std::vector<std::string> lines;
    for (long i = 1; i <= envelope.Body().Segments().Count(); ++i)
      lines.push_back(envelope.Body().Segments().Item(i).SegmentText());
    for (pugi::xml_node item : envelope.ErrorsNode().children())
      lines.push_back(std::string(item.attribute("ReferenceNumber").value()) + "|" +
                      item.attribute("ErrorCode").value() + "|" +
                      item.attribute("ErrorMessage").value());
    messages.push_back(lines);
  }
  body = R"(<RQ><RH UN="practice1" SZ="200" MM="True" CP="1"/><MsgIDs>)" + acks + "</MsgIDs></RQ>";
  EXPECT_TRUE(broker.SendRequest(1, body, err_no));
  return messages;
}

struct ClaimResults : ::testing::Test {
  SimulatorProcess sim{SimulatorProcess::Accounts{{kUser, kPassword}}, {.claim_results = true}};

  std::string Post(const std::string& document) {
    const std::string reply = PostTo(sim, document);
    EXPECT_FALSE(reply.empty());
    return reply;
  }
  std::vector<std::vector<std::string>> Messages() { return MessagesOf(sim); }
};

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  for (const auto& l : lines)
    if (l.rfind(line, 0) == 0) return true;
  return false;
}

std::string GoldenFile(const std::string& name) {
  std::ifstream in(std::string(HALCYRA_X12_GOLDEN_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The segments of an X12 text whose segments end with "~" and a line break.
std::vector<std::string> X12Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line, '~');) {
    line.erase(0, line.find_first_not_of("\r\n"));
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// What the comparison leaves out: dates, times and our own control numbers, as
// {segment, qualifier in element 1 ("" any), element positions}.
struct Mask {
  const char* segment;
  const char* qualifier;
  std::vector<std::size_t> elements;
};
const Mask kMasks[] = {{"ISA", "", {9, 10, 13}}, {"GS", "", {4, 5, 6}},  {"GE", "", {2}},
                       {"IEA", "", {2}},         {"BHT", "", {3, 4, 5}}, {"TRN", "1", {2}},
                       {"DTP", "", {2, 3}},      {"STC", "", {2}},       {"REF", "1K", {2}}};

std::vector<std::string> Masked(std::vector<std::string> segments) {
  for (std::string& segment : segments) {
    std::vector<std::string> elements;
    std::istringstream in(segment);
    for (std::string element; std::getline(in, element, '*');) elements.push_back(element);
    for (const Mask& mask : kMasks) {
      if (elements[0] != mask.segment) continue;
      if (*mask.qualifier && (elements.size() < 2 || elements[1] != mask.qualifier)) continue;
      for (std::size_t at : mask.elements)
        if (at < elements.size()) elements[at] = "#";
    }
    segment = elements[0];
    for (std::size_t i = 1; i < elements.size(); ++i) segment += "*" + elements[i];
  }
  return segments;
}

// Where the shared sample answers disagree with the facts of the planted faults:
// {the sample's segment, the segment that the faults give}.
const std::pair<const char*, const char*> kSampleCorrections[] = {
    // PCN2 keeps the billing provider of PCN1 and PCN4 (one 2000C level), so its faults
    // are the charges out of balance (A7:400) and the subscriber's missing identifier
    // (A6:164:IL); without that identifier the patient has none either.
    {"NM1*QC*1*GREEN*LILY****MI*ACM501", "NM1*QC*1*GREEN*LILY"},
    {"STC*A7:21:IL*20261216*U*310******A7:562:85", "STC*A7:400*20261216*U*310******A6:164:IL"},
};

std::vector<std::string> Corrected(std::vector<std::string> segments) {
  for (std::string& segment : segments)
    for (const auto& [sample, fact] : kSampleCorrections)
      if (segment == sample) segment = fact;
  return segments;
}

// "CLM01 STC01 STC03" of each claim of a 277CA, in order.
std::vector<std::string> Statuses(const std::vector<std::string>& segments) {
  std::vector<std::string> claims;
  std::string number;
  for (const std::string& segment : segments) {
    if (segment.rfind("TRN*2*", 0) == 0) number = segment.substr(6);
    if (segment.rfind("STC*", 0) == 0 && segment.rfind("STC*A1:", 0) != 0) {
      std::vector<std::string> elements;
      std::istringstream in(segment);
      for (std::string element; std::getline(in, element, '*');) elements.push_back(element);
      claims.push_back(number + " " + elements[1] + " " + elements[3]);
    }
  }
  return claims;
}

TEST_F(ClaimResults, EveryClaimGetsItsResultAndARepeatedInterchangeIsAnsweredOnce) {
  const std::string first = Document("000000101", {{"A1", "30", {"10", "20.00"}},
                                                   {"A2", "15.5", {"10"}},  // 5.50 short
                                                   {"A3", "7", {"7"}}});
  EXPECT_NE(Post(first).find("EC=\"0\""), std::string::npos);
  auto messages = Messages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_NE(messages[0][0].find("*U*00401*"), std::string::npos) << messages[0][0];
  EXPECT_EQ(messages[0][1], "TA1*000000101*260105*1410*A*000");
  EXPECT_TRUE(Has(messages[1], "AK1*HC*7"));
  EXPECT_TRUE(Has(messages[1], "AK9*A*3*3*3"));
  EXPECT_EQ(messages[2], (std::vector<std::string>{
                             "A1|1|Claim accepted",
                             "A2|0|Total claim charge amount 15.5 does not equal the sum of the "
                             "service line charges 10.00",
                             "A3|1|Claim accepted"}));

  // The same interchange again: the first reply, nothing queued.
  EXPECT_NE(Post(first).find("EC=\"0\""), std::string::npos);
  EXPECT_TRUE(Messages().empty());
  // Another document under the same number is refused.
  EXPECT_NE(Post(Document("000000101", {{"B1", "1", {"1"}}})).find("EC=\"11\""), std::string::npos);

  // A new interchange repeating an accepted claim number, and one claim twice in it;
  // A2 was rejected before, so it may come again.
  Post(
      Document("000000102",
               {{"A1", "5", {"5"}}, {"A2", "10", {"10"}}, {"C1", "1", {"1"}}, {"c1", "1", {"1"}}}));
  messages = Messages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[2], (std::vector<std::string>{"A1|0|Claim is Rejected as a Duplicate Claim",
                                                   "A2|1|Claim accepted", "C1|1|Claim accepted",
                                                   "c1|0|Claim is Rejected as a Duplicate Claim"}));
}

TEST_F(ClaimResults, AnInconsistentEnvelopeOrTransactionSetIsRejected) {
  // IEA02 is not ISA13: the TA1 rejects the interchange, and nothing more comes.
  Post(Document("000000201", {{"A1", "1", {"1"}}}, "000000999"));
  auto messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0][1], "TA1*000000201*260105*1410*R*022");
  EXPECT_TRUE(Has(messages[0], "|0|Interchange control number in the trailer does not match"));

  // SE01 miscounts the first set: the 997 rejects it, and its claim with it.
  Post(Document("000000202", {{"A1", "1", {"1"}}}, {}, 1));
  messages = Messages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_TRUE(Has(messages[1], "AK5*R*4"));
  EXPECT_TRUE(Has(messages[1], "AK9*R*1*1*0"));
  EXPECT_TRUE(Has(messages[2], "A1|0|Transaction set 0001 rejected: SE01"));
}

// An 005010X222A1 interchange (ISA12 00501, ISA11 the repetition separator) gets the
// same review as a 004010 one, answered with a TA1, a 999 and a 277CA in 005010
// envelopes instead of the 997 and the notification.
TEST_F(ClaimResults, An005010InterchangeIsAnsweredWithA999AndA277ca) {
  const std::string sound = halcyra::testing::SoundInterchange5010();
  ASSERT_NE(sound.find("*^*00501*"), std::string::npos);
  EXPECT_NE(Post(DocumentOf(sound)).find("EC=\"0\""), std::string::npos);
  auto messages = Messages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_NE(messages[0][0].find("*^*00501*"), std::string::npos) << messages[0][0];
  EXPECT_EQ(messages[0][1], "TA1*000000123*261216*0905*A*000");
  EXPECT_TRUE(Has(messages[1], "ST*999*0001*005010X231A1"));
  EXPECT_TRUE(Has(messages[1], "AK1*HC*123*005010X222A1"));
  EXPECT_TRUE(Has(messages[1], "AK9*A*1*1*1"));
  EXPECT_TRUE(Has(messages[2], "ST*277*0001*005010X214"));
  EXPECT_EQ(Statuses(messages[2]), (std::vector<std::string>{"PCN1 A2:20 WQ", "PCN2 A2:20 WQ"}));

  // New claims in a new interchange, the second's charge not its line's.
  std::string next = Replaced(sound, "000000123", "000000124");
  next = Replaced(Replaced(next, "CLM*PCN1*", "CLM*PCN3*"), "CLM*PCN2*75", "CLM*PCN4*80");
  Post(DocumentOf(next));
  messages = Messages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(Statuses(messages[2]), (std::vector<std::string>{"PCN3 A2:20 WQ", "PCN4 A7:400 U"}));
  EXPECT_TRUE(Has(messages[2], "QTY*90*1"));
  EXPECT_TRUE(Has(messages[2], "QTY*AA*1"));
}

// The golden 005010 interchange with faults planted in it, after an interchange that
// had PCN4 accepted: the answers are the shared sample 999 and 277CA but for dates,
// times and our control numbers; posted again, it is answered once.
TEST_F(ClaimResults, PlantedFaultsGetTheSample999And277ca) {
  std::string earlier =
      Replaced(halcyra::testing::SoundInterchange5010(), "000000123", "000000122");
  earlier = Replaced(Replaced(earlier, "CLM*PCN1*", "CLM*PCN4*"), "CLM*PCN2*", "CLM*PCN0*");
  Post(DocumentOf(earlier));
  ASSERT_EQ(Messages().size(), 3u);

  std::string golden = GoldenFile("interchange5010.x12");
  // Set 0002: the subscriber's identifier missing, a line charge short of CLM02.
  golden = Replaced(golden, "NM1*IL*1*GREEN*ROBERT****MI*ACM501~", "NM1*IL*1*GREEN*ROBERT~");
  golden = Replaced(golden, "SV1*HC:99284*250*", "SV1*HC:99284*240*");
  // Set 0003: the billing provider's NPI two digits short.
  golden = Replaced(golden, "XX*1245319599~", "XX*12453195~");
  const std::string document = DocumentOf(golden);
  const std::string reply = Post(document);
  EXPECT_NE(reply.find("EC=\"0\""), std::string::npos);
  const auto messages = Messages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0][1], "TA1*000000123*261216*0905*A*000");
  EXPECT_EQ(Masked(messages[1]), Masked(Corrected(X12Lines(GoldenFile("acknowledgement999.x12")))));
  EXPECT_EQ(Masked(messages[2]),
            Masked(Corrected(X12Lines(GoldenFile("acknowledgement277ca.x12")))));

  // The same interchange again: the first reply, nothing queued or counted twice.
  EXPECT_EQ(Post(document), reply);
  EXPECT_TRUE(Messages().empty());
}

// Separators inside a posted value (the segment document carries values, not X12
// text) do not pass into the 277CA: every claim stays one well-formed loop.
TEST_F(ClaimResults, SeparatorsInAPostedValueDoNotBreakThe277ca) {
  std::string document = DocumentOf(halcyra::testing::SoundInterchange5010());
  document = Replaced(document, "CLM01=\"PCN1\"", "CLM01=\"PC*N~1:X^\"");
  document = Replaced(document, "NM103=\"BROWN\"", "NM103=\"BR~OWN*\"");
  Post(document);
  const auto messages = Messages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(Statuses(messages[2]),
            (std::vector<std::string>{"PC N 1 X  A2:20 WQ", "PCN2 A2:20 WQ"}));
  EXPECT_TRUE(Has(messages[2], "NM1*QC*1*BR OWN *ALICE****MI*ACM500"));
  for (const std::string& segment : messages[2])
    EXPECT_EQ(segment.find('~'), std::string::npos) << segment;
  const std::string se = messages[2][messages[2].size() - 3];
  EXPECT_EQ(se, "SE*" + std::to_string(messages[2].size() - 4) + "*0001");
}

// A server killed after recording a 005010 submission, or after placing its answers,
// queues the same TA1, 999 and 277CA when it starts again, once.
struct KilledAfterA5010Post : ::testing::TestWithParam<const char*> {};

TEST_P(KilledAfterA5010Post, QueuesTheRecordedAnswersAtTheNextStart) {
  const std::string document = DocumentOf(halcyra::testing::SoundInterchange5010());
  SimulatorProcess first{SimulatorProcess::Accounts{{kUser, kPassword}}, {.claim_results = true}};
  PostTo(first, document);
  const auto expected = MessagesOf(first);
  ASSERT_EQ(expected.size(), 3u);

  SimulatorProcess fresh{SimulatorProcess::Accounts{{kUser, kPassword}}, {.claim_results = true}};
  SimulatorLaunch same_state;
  same_state.state_folder = fresh.StateFolder();
  fresh.Stop();
  {
    ScopedEnv stop{"HALCYRA_STOP_AT", GetParam()};
    SimulatorProcess dying(SimulatorProcess::Accounts{{kUser, kPassword}}, {.claim_results = true},
                           same_state);
    EXPECT_EQ(PostTo(dying, document), "");  // the post dies with the server
  }
  SimulatorProcess restarted(SimulatorProcess::Accounts{{kUser, kPassword}},
                             {.claim_results = true}, same_state);
  EXPECT_EQ(MessagesOf(restarted), expected);
  EXPECT_NE(PostTo(restarted, document).find("EC=\"0\""), std::string::npos);
  EXPECT_TRUE(MessagesOf(restarted).empty());
}

INSTANTIATE_TEST_SUITE_P(EveryStep, KilledAfterA5010Post,
                         ::testing::Values("sim-submission-recorded", "sim-answers-placed"));

}  // namespace
