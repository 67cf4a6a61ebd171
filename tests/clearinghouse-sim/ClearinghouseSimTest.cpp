#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <memory>

#include "PracticeAccount.h"
#include "SimulatorBroker.h"
#include "SimulatorProcess.h"
#include "connector/broker/VEVidUvuZovuzov.h"
#include "connector/envelope/QvlEnvelope.h"
#include "platform/FileIo.h"

using halcyra::connector::envelope::QvlEnvelope;

namespace {

const char* kDirList = "/qvlhipaaeng/QvlDirList.asp";

std::string Ta1Envelope(const std::string& control_number) {
  QvlEnvelope envelope;
  envelope.Header().SetMsgDocID("0");
  envelope.Body().SetBodyRowDelimiter("~");
  for (std::string text :
       {"ISA*00*          *00*          *ZZ*HALCYRA01      *ZZ*SUBMITTER      *260105*1410*U*"
        "00401*" +
            control_number + "*0*P*:",
        std::string("TA1*000000123*260105*1403*A*000"), "IEA*0*" + control_number})
    envelope.Body().AddSegment().SetSegmentText(text);
  return envelope.EnvelopeXML();
}

std::string NotificationEnvelope() {
  QvlEnvelope envelope;
  envelope.Header().SetMsgDocID("1");
  envelope.Header().SetMsgDateTime("2026-01-05 14:20:00");
  envelope.SetProperty("DocCode", "QVLNOTIFMSG");
  envelope.SetProperty("OrigCtrlNumber", "000000123");
  pugi::xml_node error = envelope.ErrorsNode().append_child("Error");
  error.append_attribute("IntCtrlNumber") = "000000123";
  error.append_attribute("ReferenceNumber") = "CLM-1001";
  error.append_attribute("ErrorCode") = "0";
  error.append_attribute("ErrorMessage") = "Claim is Rejected as a Duplicate Claim";
  envelope.ReportData().append_child("FileReport").append_child("FileInfo");
  return envelope.EnvelopeXML();
}

class ClearinghouseSimTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    sim_ = std::make_unique<SimulatorProcess>(
        SimulatorProcess::Accounts{{kUser, kPassword}, {"practice2", "Harbor#2026"}});
  }
  static void TearDownTestSuite() { sim_.reset(); }

  // Posts a request document; the reply must come back and be XML.
  static pugi::xml_document Post(const std::string& page, const std::string& request,
                                 const std::string& user = kUser,
                                 const std::string& password = kPassword) {
    halcyra::connector::broker::VEVidUvuZovuzov broker;
    PointAtSimulator(broker, *sim_, user, password, page);
    std::string body = request;
    int err_no = 0;
    pugi::xml_document reply;
    EXPECT_TRUE(broker.SendRequest(0, body, err_no)) << body;
    EXPECT_TRUE(reply.load_string(body.c_str())) << body;
    return reply;
  }

  static std::string Attribute(const pugi::xml_document& document, const char* name) {
    return document.document_element().attribute(name).as_string();
  }

  static std::string ListRequest(const std::string& user, int size,
                                 const std::vector<std::vector<std::string>>& ack_lists) {
    pugi::xml_document request;
    pugi::xml_node root = request.append_child("RQ");
    pugi::xml_node header = root.append_child("RH");
    header.append_attribute("UN") = user.c_str();
    header.append_attribute("SZ") = size;
    header.append_attribute("MM") = "True";
    header.append_attribute("CP") = "1";
    for (const auto& ids : ack_lists) {
      pugi::xml_node list = root.append_child("MsgIDs");
      for (const auto& id : ids) list.append_child("Msg").append_attribute("ID") = id.c_str();
    }
    std::ostringstream out;
    request.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
  }

  static std::vector<std::string> OfferedIds(const pugi::xml_document& reply) {
    std::vector<std::string> ids;
    for (pugi::xml_node msg : reply.document_element().children())
      ids.push_back(msg.attribute("MsgID").as_string());
    return ids;
  }

  static std::unique_ptr<SimulatorProcess> sim_;
};
std::unique_ptr<SimulatorProcess> ClearinghouseSimTest::sim_;

TEST_F(ClearinghouseSimTest, MessageListPagesAndForgetsOnlyAcknowledgedMessages) {
  const std::string ta1 = Ta1Envelope("000000501");
  const std::string first = sim_->PutMessage(kUser, ta1);
  const std::string second = sim_->PutMessage(kUser, Ta1Envelope("000000502"));
  const std::string third = sim_->PutMessage(kUser, NotificationEnvelope());

  auto reply = Post(kDirList, ListRequest(kUser, 2, {}));
  EXPECT_EQ(Attribute(reply, "EC"), "0");
  EXPECT_EQ(Attribute(reply, "MoreMsgs"), "True");
  ASSERT_EQ(OfferedIds(reply), (std::vector<std::string>{first, second}));

  // The envelope arrives whole, ready for the receivers.
  QvlEnvelope envelope;
  ASSERT_TRUE(envelope.LoadNode(reply.document_element().first_child().child("Envelope")));
  EXPECT_EQ(envelope.EnvelopeXML(), ta1);
  EXPECT_EQ(envelope.Body().Segments().Item(2).SegmentText().substr(0, 4), "TA1*");

  // Not acknowledged: offered again.
  EXPECT_EQ(OfferedIds(Post(kDirList, ListRequest(kUser, 2, {}))),
            (std::vector<std::string>{first, second}));

  // Acknowledged (in two lists, as a receiver may send them): the next page.
  reply = Post(kDirList, ListRequest(kUser, 2, {{first}, {second}}));
  EXPECT_EQ(Attribute(reply, "MoreMsgs"), "False");
  ASSERT_EQ(OfferedIds(reply), (std::vector<std::string>{third}));
  ASSERT_TRUE(envelope.LoadNode(reply.document_element().first_child().child("Envelope")));
  EXPECT_EQ(envelope.GetProperty("DocCode"), "QVLNOTIFMSG");
  EXPECT_EQ(envelope.ErrorsNode().first_child().attribute("ReferenceNumber").as_string(),
            std::string("CLM-1001"));

  EXPECT_EQ(OfferedIds(Post(kDirList, ListRequest(kUser, 200, {}))),
            (std::vector<std::string>{third}));
  reply = Post(kDirList, ListRequest(kUser, 200, {{third}}));
  EXPECT_TRUE(OfferedIds(reply).empty());
  EXPECT_EQ(Attribute(reply, "MoreMsgs"), "False");
  EXPECT_TRUE(OfferedIds(Post(kDirList, ListRequest(kUser, 200, {{third}}))).empty());
  EXPECT_TRUE(sim_->WaitingMessages(kUser).empty());
}

TEST_F(ClearinghouseSimTest, AnAccountSeesAndAcknowledgesOnlyItsOwnMessages) {
  const std::string theirs = sim_->PutMessage("practice2", Ta1Envelope("000000777"));
  auto reply = Post(kDirList, ListRequest(kUser, 250, {{theirs}}));
  EXPECT_TRUE(OfferedIds(reply).empty());
  EXPECT_EQ(sim_->WaitingMessages("practice2"), std::vector<std::string>{theirs});

  // A request naming another user than the authenticated account is refused.
  reply = Post(kDirList, ListRequest("practice2", 250, {{theirs}}));
  EXPECT_NE(Attribute(reply, "EC"), "0");
  EXPECT_EQ(sim_->WaitingMessages("practice2"), std::vector<std::string>{theirs});

  reply = Post(kDirList, ListRequest("practice2", 250, {}), "practice2", "Harbor#2026");
  EXPECT_EQ(OfferedIds(reply), std::vector<std::string>{theirs});
}

TEST_F(ClearinghouseSimTest, PasswordChangeChecksTheOldPasswordAndTheRules) {
  sim_->AddAccount("changer", "Start#2026");
  struct Case {
    const char* old_password;
    const char* new_password;
    const char* ec;
  };
  const std::vector<Case> rejected = {
      {"Wrong#2026", "Fresh#2027", "8"},  // old password checked
      {"Start#2026", "Ab#1", "1"},        // too short
      {"Start#2026", "Ab#1 xyz", "5"},    // blank
      {"Start#2026", "changer", "4"},     // the user name (also fewer groups)
      {"Start#2026", "Start#2026", "3"},  // unchanged
      {"Start#2026", "Fresh!2027", "6"},  // invalid character
      {"Start#2026", "freshpass", "7"},   // one group only
  };
  constexpr const char* kChgPwd = "/qvlhipaaeng/QvlChgPwd.asp";
  auto request = [](const char* old_password, const char* new_password) {
    return std::string("<Req UN=\"changer\" PW=\"") + old_password + "\" NP=\"" + new_password +
           "\"/>";
  };
  for (const Case& c : rejected) {
    SCOPED_TRACE(c.new_password);
    auto reply = Post(kChgPwd, request(c.old_password, c.new_password), "changer", "Start#2026");
    EXPECT_EQ(Attribute(reply, "EC"), c.ec);
    EXPECT_FALSE(Attribute(reply, "ED").empty());
  }

  auto reply = Post(kChgPwd, request("Start#2026", "fresh$2027"), "changer", "Start#2026");
  EXPECT_EQ(Attribute(reply, "EC"), "0");

  // The old password is refused from now on, the new one accepted.
  halcyra::connector::broker::VEVidUvuZovuzov broker;
  PointAtSimulator(broker, *sim_, "changer", "Start#2026", kDirList);
  std::string body = ListRequest("changer", 250, {});
  int err_no = 0;
  EXPECT_FALSE(broker.SendRequest(1, body, err_no));
  EXPECT_EQ(err_no, 401);
  EXPECT_EQ(
      Attribute(Post(kDirList, ListRequest("changer", 250, {}), "changer", "fresh$2027"), "EC"),
      "0");

  // Neither password lies in clear anywhere in the server's state.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(sim_->StateFolder())) {
    if (!entry.is_regular_file()) continue;
    std::string content = halcyra::platform::ReadFileBytes(entry.path().string());
    EXPECT_EQ(content.find("Start#2026"), std::string::npos) << entry.path();
    EXPECT_EQ(content.find("fresh$2027"), std::string::npos) << entry.path();
  }
}

TEST_F(ClearinghouseSimTest, DocumentListNamesEveryKindOfDocument) {
  auto reply = Post("/qvlhipaaeng/QvlGetIntDocs.asp", "<Rq UN=\"practice1\"/>");
  EXPECT_EQ(Attribute(reply, "EC"), "0");
  pugi::xml_node root = reply.document_element();
  EXPECT_STREQ(root.find_child_by_attribute("ID", "0").attribute("Code").value(), "X12");
  EXPECT_TRUE(root.find_child_by_attribute("Code", "QVLNOTIFMSG"));
  EXPECT_TRUE(root.find_child_by_attribute("IsCatalog", "1"));
  EXPECT_TRUE(root.find_child_by_attribute("BodyFormat", "1"));
  for (pugi::xml_node document : root.children())
    for (const char* name : {"ID", "Code", "Name", "IsCatalog", "BodyFormat"})
      EXPECT_TRUE(document.attribute(name)) << name;
}

TEST_F(ClearinghouseSimTest, SynchronizationPagesAnswerEveryRequest) {
  auto request = [](int id) {
    return "<Req RequestID=\"" + std::to_string(id) +
           "\" LastUpdate=\"2001-01-01 00:00:00\" UN=\"practice1\" PB=\"\"/>";
  };
  constexpr const char* kSync = "/qvlhipaaeng/QVClaimSyncProf.asp";
  struct Case {
    int id;
    std::vector<const char*> attributes;
  };
  const std::vector<Case> cases = {
      {1, {"ID", "Ds"}},
      {2, {"ID", "Ds", "Lv", "Ty"}},
      {3,
       {"EntityID", "EntityTypeID", "IdentifierCode", "Identifier", "SwitchID", "EActive",
        "PayToProviderID", "ProvidesEligibility"}},
      {4, {"EntityID", "Identifier", "AccountName", "Zip", "IsBilling", "Active", "NPI"}},
      {6, {"ID", "Ds"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    auto reply = Post(kSync, request(c.id));
    pugi::xml_node root = reply.document_element();
    ASSERT_TRUE(root.first_child());
    for (pugi::xml_node record : root.children())
      for (const char* name : c.attributes) EXPECT_TRUE(record.attribute(name)) << name;
  }

  auto entities = Post(kSync, request(3));
  EXPECT_TRUE(entities.document_element().find_child_by_attribute("IdentifierCode", "C"));
  pugi::xml_node practice =
      entities.document_element().find_child_by_attribute("IdentifierCode", "P");
  for (const char* name : {"ExtendedPlan", "UserID", "UName", "UserTypeID", "UMustChangePwd"})
    EXPECT_TRUE(practice.attribute(name)) << name;

  auto settings = Post(kSync, request(5));
  EXPECT_GE(std::distance(settings.document_element().first_child().attributes_begin(),
                          settings.document_element().first_child().attributes_end()),
            2);

  EXPECT_NE(Attribute(Post(kSync, request(7)), "EC"), "0");
}

TEST_F(ClearinghouseSimTest, SubmissionPagesAcceptDocumentsAndReportBadOnes) {
  struct Case {
    const char* page;
    std::string body;
    const char* ec;
  };
  QvlEnvelope bare;
  bare.Body().AddSegment().SetSegmentText("ISA*00");
  QvlEnvelope part;
  part.Body().AddSegment().SetSegmentText("ISA*00");
  part.Body().SetBodySize("8");
  part.Body().SetBodyRowDelimiter("~");
  part.SetProperty("PartNumber", "1");
  part.SetProperty("PartTotal", "1");
  part.SetProperty("FileToken", "0F8FAD5B-D9CB-469F-A165-70867728950E");
  const std::vector<Case> cases = {
      {"/QvlHIPAAEng/QvlDocFormSubmit.asp", "<X12><ISA ISA01=\"00\"/></X12>", "0"},
      {"/QvlHIPAAEng/QvlDocFormSubmit.asp", "ISA*00*~", "2"},
      {"/qvlhipaaeng/QvlMainRec.asp", part.EnvelopeXML(), "0"},
      {"/qvlhipaaeng/QvlMainRec.asp", bare.EnvelopeXML(), "3"},  // no part properties
      {"/qvlhipaaeng/QvlMainRec.asp", "<NotAnEnvelope/>", "3"},
      {"/qvlhipaaeng/QvlCatalogs.asp", "<Catalog Block=\"1\"/>", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " " + c.body);
    sim_->ClearReceived();
    EXPECT_EQ(Attribute(Post(c.page, c.body), "EC"), c.ec);
    auto received = sim_->Received(c.page);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].body, c.body);
  }
}

TEST_F(ClearinghouseSimTest, FormattedBodyChunksAreJoinedAndDecoded) {
  const std::string token = "0F8FAD5B-D9CB-469F-A165-70867728950E";
  auto chunk = [&](int number, int commit, const std::string& encoded) {
    return "<EnvelopeFormattedBody UUID=\"" + token + "\" Chunk=\"" + std::to_string(number) +
           "\" Commit=\"" + std::to_string(commit) +
           "\" BodyFormat=\"1\" UserName=\"practice1\"><![CDATA[" + encoded +
           "]]></EnvelopeFormattedBody>";
  };
  halcyra::connector::broker::VEVidUvuZovuzov broker;
  PointAtSimulator(broker, *sim_, kUser, kPassword, "/qvlhipaaeng/SubmitFormattedBody.asp");
  int err_no = 0;
  std::string body = chunk(1, 0, "Line[i32]1[i91]CrLf[i93]");
  ASSERT_TRUE(broker.SendRequest(0, body, err_no));
  body = chunk(2, 1, "A[i38]B[i91]Lf[i93]");
  ASSERT_TRUE(broker.SendRequest(0, body, err_no));
  ASSERT_FALSE(body.empty());
  EXPECT_EQ(body[0], '\\') << body;
  EXPECT_EQ(halcyra::platform::ReadFileBytes(sim_->StateFolder() + "/formatted/" + token + ".dat"),
            "Line 1\r\nA&B\n");

  body = "<EnvelopeFormattedBody UUID=\"../../etc\" Chunk=\"1\" Commit=\"1\"/>";
  ASSERT_TRUE(broker.SendRequest(0, body, err_no));
  EXPECT_NE(body[0], '\\') << body;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
    parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

TEST_F(ClearinghouseSimTest, SampleMessagesReachTheReceiverAsItReadsThem) {
  // The ready-made messages of the data folder, as a receiver takes them apart.
  struct Case {
    const char* file;
    const char* kind;  // TA1, the transaction set, or the document code
    const char* control_number;
  };
  const std::vector<Case> cases = {{"ta1.xml", "TA1", "000000901"},
                                   {"997.xml", "997", "000000902"},
                                   {"277.xml", "277", "000000903"},
                                   {"notification.xml", "QVLNOTIFMSG", "000000123"}};
  sim_->AddAccount("samples", "Sample#2026");
  for (const Case& c : cases)
    sim_->PutMessage("samples", halcyra::platform::ReadFileBytes(std::string(SIM_DATA_DIR) +
                                                                 "/messages/" + c.file));
  auto reply = Post(kDirList, ListRequest("samples", 200, {}), "samples", "Sample#2026");
  ASSERT_EQ(OfferedIds(reply).size(), cases.size());

  std::size_t index = 0;
  for (pugi::xml_node msg : reply.document_element().children()) {
    const Case& c = cases[index++];
    SCOPED_TRACE(c.file);
    QvlEnvelope envelope;
    ASSERT_TRUE(envelope.LoadNode(msg.child("Envelope")));
    if (envelope.Header().MsgDocID() == "0") {
      const auto& segments = envelope.Body().Segments();
      const std::string isa = segments.Item(1).SegmentText();
      ASSERT_EQ(isa.size(), 105u);
      auto elements = Split(isa, isa[3]);
      EXPECT_EQ(elements[13], c.control_number);
      auto second = Split(segments.Item(2).SegmentText(), '*');
      std::string kind = second[0] == "TA1" ? "TA1" : Split(segments.Item(3).SegmentText(), '*')[1];
      EXPECT_EQ(kind, c.kind);
    } else {
      EXPECT_EQ(envelope.GetProperty("DocCode"), c.kind);
      EXPECT_EQ(envelope.GetProperty("OrigCtrlNumber"), c.control_number);
      for (pugi::xml_node item : envelope.ErrorsNode().children())
        for (const char* name :
             {"ErrorMessage", "Name", "DataElement", "ErrorData", "ErrorLevel", "FileID",
              "DocumentID", "IntCtrlNumber", "GroupSenderID", "ReferenceNumber"})
          EXPECT_TRUE(item.attribute(name)) << name;
      EXPECT_TRUE(envelope.ErrorsNode().first_child().attribute("FileName"));
      pugi::xml_node report = envelope.NotifData().select_node("//FileReport").node();
      EXPECT_STREQ(report.child("FileInfo").child("Interchange").attribute("ControlNumber").value(),
                   c.control_number);
    }
  }
}

TEST_F(ClearinghouseSimTest, QueuedAcknowledgementsAreWellFormedInterchanges) {
  // What each description becomes: the kind a receiver reads, and the segments that
  // make the verdict.
  struct Case {
    const char* description;
    const char* kind;
    std::vector<std::string> verdict;  // segments that must be there
    long errors;
  };
  const std::vector<Case> cases = {
      {"<TA1 Interchange=\"000000123\"/>", "TA1", {"TA1*000000123*260105*1410*A*000"}, 0},
      {"<TA1 Interchange=\"000000123\" Errors=\"2\"/>",
       "TA1",
       {"TA1*000000123*260105*1410*R*022"},
       2},
      {"<FA Interchange=\"000000123\"/>", "997", {"AK5*A", "AK9*A*1*1*1"}, 0},
      {"<FA Interchange=\"000000123\" Accepted=\"0\" Sets=\"2\"/>",
       "997",
       {"AK2*837*0002", "AK5*R*5", "AK9*R*2*2*0"},
       0},
      {"<Status Interchange=\"000000123\"/>", "277", {"ST*277*0001"}, 0},
  };
  sim_->AddAccount("acks", "Acks#2026");
  std::vector<std::string> controls;
  for (const Case& c : cases)
    controls.push_back(sim_->QueueAcknowledgement("acks", c.description).second);
  auto reply = Post(kDirList, ListRequest("acks", 200, {}), "acks", "Acks#2026");
  ASSERT_EQ(OfferedIds(reply).size(), cases.size());
  std::size_t index = 0;
  for (pugi::xml_node msg : reply.document_element().children()) {
    const Case& c = cases[index];
    const std::string& control = controls[index++];
    SCOPED_TRACE(c.description);
    QvlEnvelope envelope;
    ASSERT_TRUE(envelope.LoadNode(msg.child("Envelope")));
    EXPECT_EQ(envelope.Header().MsgDocID(), "0");
    EXPECT_EQ(envelope.ErrorCount(), c.errors);
    std::vector<std::string> segments;
    for (long i = 1; i <= envelope.Body().Segments().Count(); ++i)
      segments.push_back(envelope.Body().Segments().Item(i).SegmentText());
    ASSERT_GE(segments.size(), 3u);
    ASSERT_EQ(segments[0].size(), 105u) << segments[0];
    EXPECT_EQ(Split(segments[0], '*')[13], control);
    EXPECT_EQ(control.size(), 9u);
    const std::string kind = segments[1].rfind("TA1*", 0) == 0 ? "TA1" : Split(segments[2], '*')[1];
    EXPECT_EQ(kind, c.kind);
    for (const auto& segment : c.verdict)
      EXPECT_NE(std::find(segments.begin(), segments.end(), segment), segments.end()) << segment;
    if (kind != "TA1") {
      // SE counts the segments from ST to SE; GE and IEA close one group each.
      const auto st = std::find_if(segments.begin(), segments.end(),
                                   [](const std::string& s) { return s.rfind("ST*", 0) == 0; });
      const auto se = std::find_if(segments.begin(), segments.end(),
                                   [](const std::string& s) { return s.rfind("SE*", 0) == 0; });
      ASSERT_TRUE(st != segments.end() && se != segments.end());
      EXPECT_EQ(Split(*se, '*')[1], std::to_string(se - st + 1));
    }
    EXPECT_EQ(segments.back(), std::string(kind == "TA1" ? "IEA*0*" : "IEA*1*") + control);
  }
  // Our own control numbers are taken one after the other.
  EXPECT_EQ(std::stol(controls[1]), std::stol(controls[0]) + 1);

  // A notification with its items as given and a file report on their interchange.
  sim_->QueueAcknowledgement(
      "acks",
      "<Notification Interchange=\"000000124\"><Error ReferenceNumber=\"CLM-1\" ErrorCode=\"0\" "
      "ErrorMessage=\"bad\" Name=\"NM1\" DataElement=\"NM109\" ErrorData=\"x\" "
      "ErrorLevel=\"2\"/></Notification>");
  reply = Post(kDirList, ListRequest("acks", 200, {OfferedIds(reply)}), "acks", "Acks#2026");
  ASSERT_EQ(OfferedIds(reply).size(), 1u);
  QvlEnvelope notification;
  ASSERT_TRUE(notification.LoadNode(reply.document_element().first_child().child("Envelope")));
  EXPECT_EQ(notification.GetProperty("DocCode"), "QVLNOTIFMSG");
  EXPECT_EQ(notification.Header().MsgControlNumber(), "000000124");
  EXPECT_STREQ(notification.ErrorsNode().first_child().attribute("ErrorMessage").value(), "bad");
  EXPECT_FALSE(notification.ErrorsNode().first_child().attribute("IntCtrlNumber"))
      << "items are copied as the test wrote them";
  pugi::xml_node report = notification.NotifData().select_node("//FileReport").node();
  EXPECT_STREQ(report.child("FileInfo").child("Interchange").attribute("ControlNumber").value(),
               "000000124");
  EXPECT_TRUE(report.select_node("//Item[@Claim_Number='CLM-1']/Errors/Error[@ErrorCode='0']"));
  EXPECT_THROW(sim_->QueueAcknowledgement("acks", "<Unknown/>"), std::runtime_error);
}

TEST(ClearinghouseSimAutoAckTest, AnAcceptedClaimDocumentIsAcknowledgedByTa1And997) {
  SimulatorProcess sim(SimulatorProcess::Accounts{{kUser, kPassword}}, {.auto_ack = true});
  const std::string document =
      "<DATA UserName=\"practice1\" AppName=\"MEDORA\" AppVersion=\"1.0\" OSVersion=\"4.6.1.0\">"
      "<ISA ISA00=\"ISA\" ISA01=\"00\" ISA02=\"          \" ISA03=\"00\" ISA04=\"          \" "
      "ISA05=\"ZZ\" ISA06=\"593456789      \" ISA07=\"ZZ\" ISA08=\"HALCYRA01      \" "
      "ISA09=\"260105\" ISA10=\"1403\" ISA11=\"U\" ISA12=\"00401\" ISA13=\"000000123\" "
      "ISA14=\"1\" ISA15=\"P\" ISA16=\":\"/>"
      "<GS GS00=\"GS\" GS01=\"HC\" GS02=\"MEDORA\" GS03=\"HALCYRA01\" GS04=\"20260105\" "
      "GS05=\"1403\" GS06=\"123\" GS07=\"X\" GS08=\"004010X098A1\"/>"
      "<ST ST00=\"ST\" ST01=\"837\" ST02=\"0001\"/><SE SE00=\"SE\" SE01=\"2\" SE02=\"0001\"/>"
      "<ST ST00=\"ST\" ST01=\"837\" ST02=\"0002\"/><SE SE00=\"SE\" SE01=\"2\" SE02=\"0002\"/>"
      "<GE GE00=\"GE\" GE01=\"2\" GE02=\"123\"/><IEA IEA00=\"IEA\" IEA01=\"1\" "
      "IEA02=\"000000123\"/></DATA>";

  halcyra::connector::broker::VEVidUvuZovuzov broker;
  PointAtSimulator(broker, sim, kUser, kPassword, "/QvlHIPAAEng/QvlDocFormSubmit.asp");
  std::string body = document;
  int err_no = 0;
  ASSERT_TRUE(broker.SendRequest(0, body, err_no)) << body;
  body = "not a document";
  ASSERT_TRUE(broker.SendRequest(0, body, err_no)) << body;  // rejected: nothing queued

  broker.SetPagePath(kDirList);
  body = R"(<RQ><RH UN="practice1" SZ="200" MM="True" CP="1"/><MsgIDs/></RQ>)";
  ASSERT_TRUE(broker.SendRequest(1, body, err_no)) << body;
  pugi::xml_document reply;
  ASSERT_TRUE(reply.load_string(body.c_str()));
  std::vector<std::vector<std::string>> interchanges;
  for (pugi::xml_node msg : reply.document_element().children()) {
    QvlEnvelope envelope;
    ASSERT_TRUE(envelope.LoadNode(msg.child("Envelope")));
    EXPECT_EQ(envelope.Header().MsgDocID(), "0");
    std::vector<std::string> segments;
    for (long i = 1; i <= envelope.Body().Segments().Count(); ++i)
      segments.push_back(envelope.Body().Segments().Item(i).SegmentText());
    interchanges.push_back(segments);
  }
  ASSERT_EQ(interchanges.size(), 2u);

  const auto& ta1 = interchanges[0];
  ASSERT_EQ(ta1.size(), 3u);
  ASSERT_EQ(ta1[0].size(), 105u);
  auto isa = Split(ta1[0], '*');
  EXPECT_EQ(isa[6], "HALCYRA01      ");  // back from the clearinghouse
  EXPECT_EQ(isa[8], "593456789      ");
  EXPECT_EQ(ta1[1], "TA1*000000123*260105*1403*A*000");
  EXPECT_EQ(ta1[2], "IEA*0*" + isa[13]);

  const auto& fa = interchanges[1];
  EXPECT_NE(Split(fa[0], '*')[13], isa[13]);
  EXPECT_EQ(Split(fa[2], '*')[1], "997");
  EXPECT_EQ(fa[3], "AK1*HC*123");
  EXPECT_EQ(fa[4], "AK2*837*0001");
  EXPECT_EQ(fa[6], "AK2*837*0002");
  EXPECT_EQ(fa[8], "AK9*A*2*2*2");
  EXPECT_EQ(fa[9], "SE*8*0001");  // ST through SE
  EXPECT_EQ(fa.back(), "IEA*1*" + Split(fa[0], '*')[13]);
}

}  // namespace
