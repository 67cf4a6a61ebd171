#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <sstream>

#include "TempFolder.h"
#include "connector/envelope/QvlEnvelope.h"
#include "platform/AutomationError.h"
#include "platform/ComponentRegistry.h"
#include "platform/FileIo.h"

using halcyra::connector::envelope::QvlEnvelope;

namespace {

// Segment texts a file can carry: separators, line breaks inside a segment, the
// characters XML escapes, a group separator and a Windows-1252 letter.
const std::vector<std::string> kSegments = {
    std::string("ISA*00*          *00*          *ZZ*SUBMITTER      *ZZ*HALCYRA01      ") +
        "*260105*1403*U*00401*000000123*1*P*:",
    "NM1*85*2*O'Brien & Sons <Billing>*****XX*1467543210",
    "NTE*ADD*line one\r\nline two\ttabbed \"quoted\"",
    std::string("REF*EI*59\x1D") + "3456789",
    "N3*Calle Ñandú 12",
    "",
};

std::unique_ptr<QvlEnvelope> FullEnvelope() {
  auto envelope = std::make_unique<QvlEnvelope>();
  envelope->Header().SetMsgDocID("0");
  envelope->Header().SetMsgDateTime("20260105 14:03:00");
  envelope->Header().SetMsgUserName("practice1");
  envelope->Header().SetMsgControlNumber("202601051403001");
  envelope->SetProperty("PartNumber", "1");
  envelope->SetProperty("PartTotal", "3");
  envelope->SetProperty("FileToken", "6F9619FF-8B86-D011-B42D-00C04FC964FF");
  envelope->SetProperty("OrigFileName", "claims <Jan> & more.txt");
  envelope->Body().SetBodyFileName("claims.txt");
  envelope->Body().SetBodySize("1234");
  envelope->Body().SetBodyRowDelimiter("~");
  for (const auto& text : kSegments) envelope->Body().AddSegment("").SetSegmentText(text);

  pugi::xml_node error = envelope->ErrorsNode().append_child("Error");
  for (auto [name, value] : {std::pair{"ErrorCode", "0"},
                             {"Name", "NM109"},
                             {"ErrorMessage", "Invalid NPI <check digit>"},
                             {"DataElement", "NM109"},
                             {"ErrorData", "1467543211"},
                             {"ErrorLevel", "2"},
                             {"FileName", "claims.txt"}})
    error.append_attribute(name) = value;
  envelope->ErrorsNode().append_child("Error").append_attribute("ErrorCode") = "1";
  pugi::xml_node report = envelope->ReportData().append_child("FileReport");
  pugi::xml_node info = report.append_child("FileInfo");
  info.append_attribute("OrigFileName") = "claims.txt";
  info.append_child("Errors").append_child("Error").append_attribute("Name") = "ISA13";
  return envelope;
}

void ExpectSameContent(const QvlEnvelope& a, const QvlEnvelope& b) {
  EXPECT_EQ(a.Header().MsgDocID(), b.Header().MsgDocID());
  EXPECT_EQ(a.Header().MsgDateTime(), b.Header().MsgDateTime());
  EXPECT_EQ(a.Header().MsgUserName(), b.Header().MsgUserName());
  EXPECT_EQ(a.Header().MsgControlNumber(), b.Header().MsgControlNumber());
  EXPECT_EQ(a.Properties(), b.Properties());
  EXPECT_EQ(a.Body().BodyFileName(), b.Body().BodyFileName());
  EXPECT_EQ(a.Body().BodySize(), b.Body().BodySize());
  EXPECT_EQ(a.Body().BodyRowDelimiter(), b.Body().BodyRowDelimiter());
  ASSERT_EQ(a.Body().Segments().Count(), b.Body().Segments().Count());
  for (long i = 1; i <= a.Body().Segments().Count(); ++i)
    EXPECT_EQ(a.Body().Segments().Item(i).SegmentText(), b.Body().Segments().Item(i).SegmentText())
        << "segment " << i;
  EXPECT_EQ(a.ErrorCount(), b.ErrorCount());
  EXPECT_EQ(a.EnvelopeXML(), b.EnvelopeXML());
}

TEST(QvlEnvelopeTest, EnvelopeXmlLoadsBackUnchanged) {
  auto sent = FullEnvelope();
  QvlEnvelope received;
  ASSERT_TRUE(received.LoadXML(sent->EnvelopeXML()));
  ExpectSameContent(*sent, received);

  EXPECT_EQ(received.GetProperty("partnumber"), "1");  // names ignore case
  EXPECT_EQ(received.GetProperty("ResFilePrefix"), "");
  EXPECT_STREQ(received.ErrorsNode().first_child().attribute("ErrorMessage").value(),
               "Invalid NPI <check digit>");
  EXPECT_TRUE(received.ReportData().child("FileReport").child("FileInfo"));
  EXPECT_TRUE(received.NotifData().select_node("//FileReport"));
  EXPECT_EQ(received.ErrorCount(), 3);  // two in the list, one in the report
}

TEST(QvlEnvelopeTest, SurvivesTravelInsideAMessageListReply) {
  // The receivers parse the whole reply (line breaks normalised) and then load the
  // Envelope element, either as a node or as its XML text.
  auto sent = FullEnvelope();
  pugi::xml_document reply_out;
  pugi::xml_node msg = reply_out.append_child("DirList").append_child("Msg");
  pugi::xml_document envelope_doc;
  envelope_doc.load_string(sent->EnvelopeXML().c_str(), pugi::parse_default & ~pugi::parse_eol);
  msg.append_copy(envelope_doc.document_element());
  std::ostringstream wire;
  reply_out.save(wire, "", pugi::format_raw);

  pugi::xml_document reply_in;
  ASSERT_TRUE(reply_in.load_string(wire.str().c_str()));
  pugi::xml_node envelope_node = reply_in.select_node("//Msg/Envelope").node();

  QvlEnvelope by_node;
  ASSERT_TRUE(by_node.LoadNode(envelope_node));
  ExpectSameContent(*sent, by_node);

  std::ostringstream text;
  envelope_node.print(text, "", pugi::format_raw);
  QvlEnvelope by_text;
  ASSERT_TRUE(by_text.LoadXML(text.str()));
  ExpectSameContent(*sent, by_text);
}

TEST(QvlEnvelopeTest, TextThatIsNotAnEnvelopeDoesNotLoad) {
  for (const char* text : {"", "not xml at all", "<Envelope>", "<Other/>"}) {
    SCOPED_TRACE(text);
    auto envelope = FullEnvelope();
    EXPECT_FALSE(envelope->LoadXML(text));
    EXPECT_EQ(envelope->Body().Segments().Count(), 0);
    EXPECT_EQ(envelope->GetProperty("PartNumber"), "");
    EXPECT_EQ(envelope->ErrorCount(), 0);
  }
  QvlEnvelope minimal;
  EXPECT_TRUE(minimal.LoadXML("<Envelope/>"));
  EXPECT_EQ(minimal.Header().MsgDocID(), "");
}

TEST(QvlEnvelopeTest, SaveBodyEndsEachSegmentWithTheRowDelimiter) {
  struct Case {
    std::string code;
    std::string delimiter;
  };
  const std::vector<Case> cases = {{"2", "\r\n"}, {"4", "\r"}, {"5", "\n"},
                                   {"6", "\r\n"}, {"~", "~"},  {"|*", "|*"}};
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    QvlEnvelope envelope;
    for (const char* text : {"ST*997*0001", "AK1*HC*17", "SE*4*0001"})
      envelope.Body().AddSegment().SetSegmentText(text);
    envelope.Body().SetBodyRowDelimiter(c.code);
    std::string path = envelope.SaveBody(folder.path() + "/", "997_000000123.TXT", true);
    EXPECT_EQ(path, folder.File("997_000000123.TXT"));
    EXPECT_EQ(halcyra::platform::ReadFileBytes(path),
              "ST*997*0001" + c.delimiter + "AK1*HC*17" + c.delimiter + "SE*4*0001" + c.delimiter);
  }
}

TEST(QvlEnvelopeTest, SaveBodyWritesSingleByteTextAndKeepsExistingFilesWhenAsked) {
  TempFolder folder;
  QvlEnvelope envelope;
  envelope.Body().AddSegment().SetSegmentText("N3*Calle Ñandú");
  envelope.Body().SetBodyRowDelimiter("5");
  std::string path = envelope.SaveBody(folder.path(), "a.txt", true);
  EXPECT_EQ(halcyra::platform::ReadFileBytes(path),
            "N3*Calle \xD1"
            "and\xFA\n");

  envelope.Body().Segments().Item(1).SetSegmentText("changed");
  try {
    envelope.SaveBody(folder.path(), "a.txt", false);
    ADD_FAILURE() << "an existing file was overwritten";
  } catch (const halcyra::platform::AutomationError& error) {
    EXPECT_EQ(error.number(), 58);
  }
  EXPECT_EQ(halcyra::platform::ReadFileBytes(path),
            "N3*Calle \xD1"
            "and\xFA\n");

  EXPECT_THROW(envelope.SaveBody(folder.File("missing-folder"), "b.txt", true),
               halcyra::platform::AutomationError);
}

TEST(QvlEnvelopeTest, SegmentsCountFromOne) {
  QvlEnvelope envelope;
  envelope.Body().AddSegment().SetSegmentText("ISA");
  envelope.Body().AddSegment().SetSegmentText("TA1");
  EXPECT_EQ(envelope.Body().Segments().Count(), 2);
  EXPECT_EQ(envelope.Body().Segments().Item(2).SegmentText(), "TA1");
  for (long index : {0L, 3L}) {
    try {
      envelope.Body().Segments().Item(index);
      ADD_FAILURE() << "index " << index;
    } catch (const halcyra::platform::AutomationError& error) {
      EXPECT_EQ(error.number(), 9);
    }
  }
}

TEST(QvlEnvelopeTest, AnExplicitErrorCountWinsAndTravels) {
  QvlEnvelope envelope;
  envelope.ErrorsNode().append_child("Error");
  EXPECT_EQ(envelope.ErrorCount(), 1);
  envelope.SetErrorCount(4);
  QvlEnvelope received;
  ASSERT_TRUE(received.LoadXML(envelope.EnvelopeXML()));
  EXPECT_EQ(received.ErrorCount(), 4);
  EXPECT_EQ(received.ErrorsNode().first_child().name(), std::string("Error"));
}

TEST(QvlEnvelopeTest, IsCreatedByItsIdentifier) {
  auto envelope = halcyra::platform::CreateObjectAs<QvlEnvelope>("QvlEnvelope");
  ASSERT_TRUE(envelope);
  EXPECT_EQ(envelope->Body().Segments().Count(), 0);
}

}  // namespace

TEST(QvlEnvelopeTest, SaveBodyWritesOnlyInsideItsFolder) {
  // Names come from the server: none may reach outside the folder.
  TempFolder outer;
  const std::string folder = outer.File("received");
  std::filesystem::create_directory(folder);
  QvlEnvelope envelope;
  envelope.Body().SetBodyRowDelimiter("~");
  envelope.Body().AddSegment().SetSegmentText("ISA*00");
  for (const std::string& name : std::vector<std::string>{
           "../escaped.txt", "..", ".", "", "sub/file.txt", "/tmp/absolute.txt", "..\\escaped.txt",
           "C:\\Windows\\file.txt", std::string("nul\0byte", 8)}) {
    try {
      envelope.SaveBody(folder, name, true);
      ADD_FAILURE() << name;
    } catch (const halcyra::platform::AutomationError& error) {
      EXPECT_EQ(error.number(), 52) << name;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(outer.File("escaped.txt")));
  EXPECT_TRUE(std::filesystem::is_empty(folder));

  // A link planted under a name in the folder is not followed.
  const std::string victim = outer.File("victim.txt");
  halcyra::platform::WriteFileBytes(victim, "untouched");
  std::filesystem::create_symlink(victim, folder + "/planted.txt");
  EXPECT_THROW(envelope.SaveBody(folder, "planted.txt", true), halcyra::platform::AutomationError);
  EXPECT_EQ(halcyra::platform::ReadFileBytes(victim), "untouched");

  // Plain names, dots inside included, are written.
  EXPECT_EQ(envelope.SaveBody(folder, "..997.TXT", true), folder + "/..997.TXT");
  EXPECT_EQ(halcyra::platform::ReadFileBytes(folder + "/..997.TXT"), "ISA*00~");
}
