// Reading what the clearinghouse answers: a reply's status and the head of a received
// interchange.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ErrorOf.h"
#include "connector/InterchangeHeader.h"
#include "connector/ServerReply.h"
#include "connector/envelope/QvlEnvelope.h"
#include "platform/ErrorNumbers.h"

using halcyra::connector::InterchangeHeader;
using halcyra::connector::ServerReply;
using halcyra::connector::envelope::QvlEnvelope;

TEST(ServerReplyTest, ECIsOneNumberAndZeroOrNothingIsSuccess) {
  struct Case {
    const char* reply;
    bool success;
    bool numeric;
    std::int32_t number;
  } cases[] = {
      {R"(<Reply ED=""/>)", true, true, 0},
      {R"(<Reply EC="0" ED=""/>)", true, true, 0},
      {R"(<Reply EC="00" ED=""/>)", true, true, 0},
      {R"(<Reply EC="" ED=""/>)", true, true, 0},
      {R"(<Reply EC=" 0 " ED=""/>)", true, true, 0},
      {R"(<Reply EC="7" ED="Account locked"/>)", false, true, 7},
      {R"(<Reply EC="x1" ED="Account locked"/>)", false, false, 0},
      {R"(<Reply EC=" 5 " ED="Account locked"/>)", false, true, 5},
      {R"(<Reply EC="-3" ED=""/>)", false, true, -3},
      {R"(<Reply EC="0x0" ED=""/>)", false, false, 0},
      {R"(<Reply EC="2147745792" ED=""/>)", false, true, -2147221504},
      {R"(<Reply EC="99999999999" ED=""/>)", false, false, 0},
      // The errors of a message are its content: only EC says whether the server
      // refused the request.
      {R"(<Reply EC="0" ED="" MoreMsgs="False"><Errors><Error ErrorCode="0" Name="CLM"/>)"
       R"(</Errors></Reply>)",
       true, true, 0},
      {R"(<Reply><Errors><Error ErrorCode="7"/></Errors></Reply>)", true, true, 0},
      {R"(<Reply EC="12" ED="Refused"><Errors/></Reply>)", false, true, 12},
  };
  // The root must exist for every case, so each status checked below comes from a parsed reply.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    const ServerReply reply(c.reply);
    ASSERT_TRUE(reply.Root());
    const auto status = reply.Status();
    EXPECT_EQ(status.success, c.success);
    EXPECT_EQ(status.numeric, c.numeric);
    EXPECT_EQ(status.number, c.number);
    // code keeps EC exactly as sent, spaces included, and stated follows pugixml's attribute
    // empty(), which is true only for a missing attribute, so EC="" still counts as stated.
    EXPECT_EQ(status.code, reply.Root().attribute("EC").value()) << "as sent";
    EXPECT_EQ(status.stated, !reply.Root().attribute("EC").empty());
    EXPECT_EQ(status.description, reply.Root().attribute("ED").value());
  }
}

// Empty or blank text, and a prolog holding only a declaration and a comment, still count as XML
// yet have no root; plain text, an unclosed tag or a mismatched end tag are not XML at all.
TEST(ServerReplyTest, TextWithoutARootIsNoReply) {
  struct Case {
    std::string text;
    bool xml;
    bool root;
  } cases[] = {
      {"<Reply EC=\"0\"/>", true, true},
      {"  \r\n<?xml version=\"1.0\"?><Reply/>", true, true},
      {"", true, false},
      {" \r\n ", true, false},
      {"<?xml version=\"1.0\"?><!-- nothing -->", true, false},
      {"Service is temporarily unavailable", false, false},
      {"<Reply EC=\"0\"", false, false},
      {"<Reply></Other>", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ServerReply reply(c.text);
    EXPECT_EQ(reply.IsXml(), c.xml);
    EXPECT_EQ(static_cast<bool>(reply.Root()), c.root);
    EXPECT_EQ(reply.ParseError().empty(), c.root) << "a reason exactly when there is no root";
    // No root, no refusal: what that means is the caller's to say.
    EXPECT_TRUE(reply.Status().success);
  }
}

TEST(ServerReplyTest, TextKeepsItsCarriageReturnsWhenAskedTo) {
  const std::string text = "<Reply EC=\"0\"><Segment>A\r\nB</Segment></Reply>";
  // Removing parse_eol from pugixml's default flags keeps CR LF inside text; the one-argument
  // constructor uses the defaults, which turn each CR LF into a single LF.
  const ServerReply kept(text, pugi::parse_default & ~pugi::parse_eol);
  EXPECT_STREQ(kept.Root().child_value("Segment"), "A\r\nB");
  const ServerReply normalised(text);
  EXPECT_STREQ(normalised.Root().child_value("Segment"), "A\nB");
}

namespace {

using Optional = std::optional<std::string>;

// An envelope whose body holds these segments.
std::unique_ptr<QvlEnvelope> Interchange(const std::vector<std::string>& segments) {
  // Each string becomes the raw text of one body segment, in the given order, and the caller owns
  // the returned envelope.
  auto envelope = std::make_unique<QvlEnvelope>();
  for (const std::string& text : segments) envelope->Body().AddSegment().SetSegmentText(text);
  return envelope;
}

}  // namespace

// Elements are counted from the segment tag: ISA09 is the date, ISA10 the time, ISA13 the control
// number, GS03 the application receiver and ST01 the transaction set. A TA1 as the second segment
// makes the interchange an acknowledgement; then TA101 to TA103 are read and the GS and ST values
// are absent.
TEST(InterchangeHeaderTest, ReadsTheISAAndEitherTheTA1OrTheGroupAndTransaction) {
  const char* isa =
      "ISA*00*          *00*          *ZZ*HALCYRA01      *ZZ*PRACTICE1      *260105*1410*^*"
      "00501*000000901*0*P*:";
  const auto ack = Interchange(
      {isa, "GS*FA*HALCYRA01*CLAIMS.TXT*20260105*1410*901*X*005010X231A1", "ST*999*0001"});
  const InterchangeHeader functional(ack->Body().Segments());
  EXPECT_FALSE(functional.IsAcknowledgement());
  EXPECT_EQ(functional.ControlNumber(), Optional("000000901"));
  EXPECT_EQ(functional.Date(), Optional("260105"));
  EXPECT_EQ(functional.Time(), Optional("1410"));
  EXPECT_EQ(functional.ApplicationReceiver(), Optional("CLAIMS.TXT"));
  EXPECT_EQ(functional.TransactionSet(), Optional("999"));
  EXPECT_EQ(functional.AcknowledgedControlNumber(), std::nullopt);

  // The IEA stands where an ST would be, and the header still yields no transaction set.
  const auto ta1 = Interchange({isa, "TA1*000000123*260104*0930*R*022", "IEA*0*000000901"});
  const InterchangeHeader interchange(ta1->Body().Segments());
  EXPECT_TRUE(interchange.IsAcknowledgement());
  EXPECT_EQ(interchange.AcknowledgedControlNumber(), Optional("000000123"));
  EXPECT_EQ(interchange.AcknowledgedDate(), Optional("260104"));
  EXPECT_EQ(interchange.AcknowledgedTime(), Optional("0930"));
  EXPECT_EQ(interchange.TransactionSet(), std::nullopt) << "a TA1 has no transaction";
  EXPECT_EQ(interchange.ApplicationReceiver(), std::nullopt);
}

// The separator is the character right after "ISA": with "ISA|..." the "*" in "x*y" stays inside
// TA102, and TA101 is still 000000555. When the ISA has no such character, "*" splits the GS and
// ST. An element past the end of its segment reads as nullopt instead of failing, as the
// "ISA*00*01" and "GS*HC" cases show.
TEST(InterchangeHeaderTest, TheISAChoosesTheSeparatorAndMissingElementsReadAsNothing) {
  struct Case {
    std::vector<std::string> segments;
    Optional control;
    bool acknowledgement;
    Optional acknowledged;
    Optional transaction;
  };
  const Case cases[] = {
      // Elements separated by "|": "*" is data then.
      {{"ISA|1|2|3|4|5|6|7|8|9|10|11|12|000000777|*", "TA1|000000555|x*y", "IEA|0"},
       "000000777",
       true,
       "000000555",
       std::nullopt},
      // An ISA cut short, and a TA1 without its elements.
      {{"ISA*00*01", "TA1", "IEA"}, std::nullopt, true, std::nullopt, std::nullopt},
      // Shorter than its separator: one element, and "*" splits the rest.
      {{"ISA", "GS*HC*A*B", "ST*837*1"}, std::nullopt, false, std::nullopt, "837"},
      {{"ISA*1*2*3*4*5*6*7*8*9*10*11*12*13", "GS*HC", "ST"},
       "13",
       false,
       std::nullopt,
       std::nullopt},
  };
  // SCOPED_TRACE tags each failure with the case's ISA text, since the cases carry no names.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.segments.front());
    const InterchangeHeader header(Interchange(c.segments)->Body().Segments());
    EXPECT_EQ(header.ControlNumber(), c.control);
    EXPECT_EQ(header.IsAcknowledgement(), c.acknowledgement);
    EXPECT_EQ(header.AcknowledgedControlNumber(), c.acknowledged);
    EXPECT_EQ(header.TransactionSet(), c.transaction);
  }
}

// Fewer segments than the header reads is expected to fail with an error numbered
// kSubscriptOutOfRange: no segments, only the ISA, or ISA and GS without an ST.
TEST(InterchangeHeaderTest, AMissingSegmentIsOutOfRange) {
  const std::vector<std::string> cases[] = {{}, {"ISA*00"}, {"ISA*00", "GS*HC"}};
  for (const auto& segments : cases) {
    const auto envelope = Interchange(segments);
    EXPECT_EQ(ErrorOf([&] { InterchangeHeader header(envelope->Body().Segments()); }).number(),
              halcyra::platform::kSubscriptOutOfRange)
        << segments.size();
  }
  EXPECT_TRUE(
      InterchangeHeader(Interchange({"ISA*00", "TA1*1"})->Body().Segments()).IsAcknowledgement())
      << "a TA1 needs no third segment";
}
