#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "LoopbackPort.h"
#include "PracticeAccount.h"
#include "ScopedEnv.h"
#include "SimulatorBroker.h"
#include "connector/broker/VEVidUvuZovuzov.h"
#include "platform/ComponentRegistry.h"

using halcyra::connector::broker::VEVidUvuZovuzov;

namespace {

const char* kDocumentsPage = "/qvlhipaaeng/QvlGetIntDocs.asp";

class BrokerTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    sim_ = std::make_unique<SimulatorProcess>(SimulatorProcess::Accounts{{kUser, kPassword}});
  }
  static void TearDownTestSuite() { sim_.reset(); }
  void SetUp() override { sim_->ClearFaults(); }

  static std::shared_ptr<VEVidUvuZovuzov> Broker(const std::string& password = kPassword) {
    auto broker = halcyra::platform::CreateObjectAs<VEVidUvuZovuzov>("VEVidUvuZovuzov");
    PointAtSimulator(*broker, *sim_, kUser, password, kDocumentsPage);
    return broker;
  }

  static std::unique_ptr<SimulatorProcess> sim_;
};
std::unique_ptr<SimulatorProcess> BrokerTest::sim_;

TEST_F(BrokerTest, PostsTheBodyWithTheAccountAndReturnsTheReply) {
  auto broker = Broker();
  std::string body = R"(<Rq UN="practice1"/>)";
  int err_no = -1;
  ASSERT_TRUE(broker->SendRequest(1, body, err_no)) << body;
  EXPECT_EQ(err_no, 0);

  pugi::xml_document reply;
  ASSERT_TRUE(reply.load_string(body.c_str())) << body;
  EXPECT_STREQ(reply.document_element().attribute("EC").value(), "0");

  auto received = sim_->Received(kDocumentsPage);
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received.back().account, kUser);
  EXPECT_EQ(received.back().body, R"(<Rq UN="practice1"/>)");

  // One instance serves many calls.
  std::string again = R"(<Rq UN="practice1"/>)";
  EXPECT_TRUE(broker->SendRequest(0, again, err_no));
  EXPECT_EQ(again, body);
}

TEST_F(BrokerTest, FailuresGiveAnErrorNumberAndATextWithoutThePassword) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> faults;
    std::string password;
    const char* text_prefix;
    int err_no;  // 0: any non-zero number
  };
  const std::vector<Case> cases = {
      {"wrong password", {}, "Wrong#Pass1", "ErrNo: 401", 401},
      {"account refused", {{"Refuse", "1"}}, kPassword, "ErrNo: 401", 401},
      {"server error", {{"Status", "500"}}, kPassword, "ErrNo: 500", 500},
      {"dropped connection", {{"Drop", "1"}}, kPassword, "ErrNo: ", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim_->ClearFaults();
    if (!c.faults.empty()) sim_->SetFaults(c.faults);
    auto broker = Broker(c.password);
    std::string body = R"(<Rq UN="practice1"/>)";
    int err_no = 0;
    EXPECT_FALSE(broker->SendRequest(1, body, err_no));
    if (c.err_no != 0)
      EXPECT_EQ(err_no, c.err_no);
    else
      EXPECT_NE(err_no, 0);
    EXPECT_EQ(body.rfind(c.text_prefix, 0), 0u) << body;
    EXPECT_EQ(body.find(c.password), std::string::npos) << body;
  }
}

TEST_F(BrokerTest, AnUnknownAccountIsRefusedLikeAWrongPassword) {
  auto broker = Broker();
  broker->SetAccountUser("nobody");
  std::string body = "<Rq/>";
  int err_no = 0;
  EXPECT_FALSE(broker->SendRequest(1, body, err_no));
  EXPECT_EQ(body.substr(0, 10), "ErrNo: 401");
}

TEST_F(BrokerTest, RepliesThatAreNotXmlOrCarryAnErrorCodeReachTheCaller) {
  // The broker delivers what the server said; the caller judges the document.
  sim_->SetFaults({{"NotXml", "1"}});
  std::string body = "<Rq/>";
  int err_no = -1;
  EXPECT_TRUE(Broker()->SendRequest(1, body, err_no));
  EXPECT_EQ(err_no, 0);
  pugi::xml_document reply;
  EXPECT_FALSE(reply.load_string(body.c_str()));

  sim_->SetFaults({{"EC", "12"}, {"ED", "Account locked"}});
  body = "<Rq/>";
  EXPECT_TRUE(Broker()->SendRequest(1, body, err_no));
  ASSERT_TRUE(reply.load_string(body.c_str()));
  EXPECT_STREQ(reply.document_element().attribute("EC").value(), "12");
  EXPECT_STREQ(reply.document_element().attribute("ED").value(), "Account locked");
}

TEST_F(BrokerTest, ASlowServerTimesOut) {
  sim_->SetFaults({{"DelayMs", "1500"}, {"Count", "1"}});
  auto broker = Broker();
  broker->SetTimeoutMs(200);
  std::string body = "<Rq/>";
  int err_no = 0;
  EXPECT_FALSE(broker->SendRequest(1, body, err_no));
  EXPECT_EQ(err_no, 28);  // the transfer's own number for a timeout
  EXPECT_EQ(body.rfind("ErrNo: 28 ", 0), 0u) << body;
}

TEST_F(BrokerTest, TimeoutsAndTheCaFileCanComeFromTheEnvironment) {
  ScopedEnv ca("HALCYRA_BROKER_CAFILE", sim_->CertFile());
  auto broker = halcyra::platform::CreateObjectAs<VEVidUvuZovuzov>("VEVidUvuZovuzov");
  broker->SetUseSSL(true);
  broker->SetHost(sim_->Host());
  broker->SetAccountUser(kUser);
  broker->SetAccountPassword(kPassword);
  broker->SetPagePath(kDocumentsPage);
  std::string body = R"(<Rq UN="practice1"/>)";
  int err_no = -1;
  EXPECT_TRUE(broker->SendRequest(1, body, err_no)) << body;

  ScopedEnv timeout("HALCYRA_BROKER_TIMEOUT_MS", "200");
  sim_->SetFaults({{"DelayMs", "1500"}, {"Count", "1"}});
  body = "<Rq/>";
  EXPECT_FALSE(broker->SendRequest(1, body, err_no));
  EXPECT_EQ(err_no, 28);
}

TEST_F(BrokerTest, AnUntrustedCertificateIsRefused) {
  ScopedEnv no_ca("HALCYRA_BROKER_CAFILE", std::nullopt);
  auto broker = Broker();
  broker->SetCAFile("");
  std::string body = "<Rq/>";
  int err_no = 0;
  EXPECT_FALSE(broker->SendRequest(1, body, err_no));
  EXPECT_EQ(err_no, 60);  // peer certificate cannot be authenticated
  EXPECT_EQ(body.find(kPassword), std::string::npos);
  // Nothing reached a page: the account never left the client.
}

TEST_F(BrokerTest, ARefusedConnectionAndAMissingHostFail) {
  auto broker = Broker();
  broker->SetHost("127.0.0.1:" + std::to_string(UnusedLoopbackPort()));
  std::string body = "<Rq/>";
  int err_no = 0;
  EXPECT_FALSE(broker->SendRequest(1, body, err_no));
  EXPECT_EQ(err_no, 7);  // could not connect
  EXPECT_EQ(body.rfind("ErrNo: 7 ", 0), 0u) << body;

  broker->SetHost("");
  body = "<Rq/>";
  EXPECT_FALSE(broker->SendRequest(1, body, err_no));
  EXPECT_NE(err_no, 0);
}

TEST_F(BrokerTest, AnUnknownPageFailsWithItsStatus) {
  auto broker = Broker();
  broker->SetPagePath("/qvlhipaaeng/NoSuchPage.asp");
  std::string body = "<Rq/>";
  int err_no = 0;
  EXPECT_FALSE(broker->SendRequest(0, body, err_no));
  EXPECT_EQ(err_no, 404);
  EXPECT_NE(body.find("/qvlhipaaeng/NoSuchPage.asp"), std::string::npos);
}

TEST(BrokerPlainHttpTest, UseSslChoosesTheScheme) {
  SimulatorProcess http_sim(SimulatorProcess::Accounts{{kUser, kPassword}}, {.plain_http = true});
  VEVidUvuZovuzov broker;
  broker.SetHost(http_sim.Host());
  broker.SetAccountUser(kUser);
  broker.SetAccountPassword(kPassword);
  broker.SetPagePath(kDocumentsPage);
  std::string body = R"(<Rq UN="practice1"/>)";
  int err_no = -1;
  EXPECT_TRUE(broker.SendRequest(1, body, err_no)) << body;
  EXPECT_EQ(err_no, 0);
  EXPECT_EQ(http_sim.Received(kDocumentsPage).at(0).account, kUser);

  broker.SetUseSSL(true);  // TLS towards a plain server cannot succeed
  body = "<Rq/>";
  EXPECT_FALSE(broker.SendRequest(1, body, err_no));
  EXPECT_NE(err_no, 0);
  EXPECT_EQ(body.find(kPassword), std::string::npos);
}

}  // namespace

TEST_F(BrokerTest, AReplyOverTheSizeLimitFailsClearly) {
  // The document list is some hundred bytes: over a limit of 100, under the default.
  auto broker = Broker();
  broker->SetMaxReplyBytes(100);
  std::string body = R"(<Rq UN="practice1"/>)";
  int err_no = 0;
  EXPECT_FALSE(broker->SendRequest(1, body, err_no));
  EXPECT_EQ(err_no, 63);
  EXPECT_EQ(body.rfind("ErrNo: 63 The server's reply is larger than the limit of 100 bytes", 0), 0u)
      << body;

  // The same limit from the environment; a reply under it passes.
  {
    ScopedEnv limit("HALCYRA_BROKER_MAX_REPLY_BYTES", "100");
    body = "<Rq/>";
    EXPECT_FALSE(Broker()->SendRequest(1, body, err_no));
    EXPECT_EQ(err_no, 63);
  }
  body = "<Rq/>";
  EXPECT_TRUE(Broker()->SendRequest(1, body, err_no)) << body;
}

TEST_F(BrokerTest, AWindows1252ReplyComesBackAsUtf8) {
  sim_->SetFaults({{"EC", "3"}, {"ED", "Caf\xC3\xA9 \xE2\x80\x9Cx\xE2\x80\x9D"}, {"Cp1252", "1"}});
  std::string body = "<Rq/>";
  int err_no = 0;
  ASSERT_TRUE(Broker()->SendRequest(1, body, err_no)) << body;
  pugi::xml_document reply;
  ASSERT_TRUE(reply.load_string(body.c_str()));
  EXPECT_STREQ(reply.document_element().attribute("ED").value(),
               "Caf\xC3\xA9 \xE2\x80\x9Cx\xE2\x80\x9D");
}
