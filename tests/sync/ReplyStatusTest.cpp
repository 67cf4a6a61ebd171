// Every conversation with the clearinghouse reads a reply's EC by one rule: a number,
// 0 in any form is success, anything else is refused with its number.
#include <gtest/gtest.h>

#include <functional>

#include "ErrorOf.h"
#include "SyncFixture.h"
#include "connector/CFileTransfer.h"
#include "connector/ClearinghouseSession.h"
#include "connector/DocumentSettingsFile.h"
#include "platform/ErrorNumbers.h"
#include "sync/CReceiveFiles.h"

using namespace halcyra::platform;
using namespace halcyra::connector;
using halcyra::sync::CReceiveFiles;
using halcyra::sync::CSyncData;

namespace {

// One conversation: runs its request (true when it succeeded), and gives the error
// number it raises for a refusal with EC as that number (0 when EC is no number).
// Without `refusal` it answers false instead of raising.
struct Caller {
  const char* name;
  std::function<bool()> run;
  std::function<std::int32_t(std::int32_t ec)> refusal;
};

}  // namespace

TEST_F(SyncFixture, EveryCallerReadsTheReplyStatusAlike) {
  DocumentSettingsFile::LoadOrCreate().Save();  // ReceiveFiles needs the folders file
  const std::vector<Caller> callers = {
      {"GetIntDocuments", [] { return CSettings().GetIntDocuments(); },
       [](std::int32_t) { return kSettingsReplyError.number; }},
      {"ChangePassword",
       [] {
         const bool changed = CSettings().ChangePassword(kPassword, "New$pass1", "New$pass1");
         CSettings().SetPassword(kPassword);  // the fault answered: the server kept it
         return changed;
       },
       [](std::int32_t ec) { return ec == 0 ? kInvalidPasswordReply.number : ec; }},
      {"PostRequest",
       [] {
         std::string error;
         return CFileTransfer().PostRequest(CFileTransfer::kCatalogPage, "<Block/>", error);
       },
       nullptr},
      {"ReceiveFiles",
       [] {
         long count = 0;
         return CFileTransfer().ReceiveFiles(count).has_value();
       },
       [](std::int32_t ec) { return ec == 0 ? kInvalidReceiveReply.number : ec; }},
      {"Synchronization", [] { return CSyncData().SyncCHSettings() != "False"; },
       [](std::int32_t) { return kSyncRequestRefused.number; }},
      {"Acknowledgements",
       [] {
         long count = 0;
         return CReceiveFiles().ReceiveFiles(count);
       },
       [](std::int32_t) { return kAckReceiveFailed.number; }},
  };
  struct Code {
    std::string ec;
    bool success;
    std::int32_t number;  // 0 when it is no number
  } codes[] = {
      {"0", true, 0}, {"00", true, 0}, {"7", false, 7}, {"x1", false, 0}, {" 5 ", false, 5}};
  for (const Code& code : codes) {
    sim.SetFaults({{"EC", code.ec}, {"ED", "Refused"}});
    for (const Caller& caller : callers) {
      SCOPED_TRACE(std::string(caller.name) + " EC \"" + code.ec + "\"");
      if (code.success || !caller.refusal) {
        EXPECT_EQ(caller.run(), code.success);
        continue;
      }
      const AutomationError error = ErrorOf([&] { caller.run(); });
      EXPECT_EQ(error.number(), caller.refusal(code.number));
      EXPECT_NE(error.number(), 0);
    }
    sim.ClearFaults();
  }
}

// The account is read from the settings at every post: a password changed in between
// is the one the next post uses.
TEST_F(SyncFixture, ASessionPostsWithTheAccountAsItIsNow) {
  CSettings settings;
  ClearinghouseSession session(settings);
  std::string reply = "<Req RequestID=\"5\"/>";
  ASSERT_TRUE(session.Post(CSyncData::kPagePath, reply)) << reply;
  settings.SetPassword("Wrong#Pass1");
  reply = "<Req RequestID=\"5\"/>";
  EXPECT_FALSE(session.Post(CSyncData::kPagePath, reply));
  EXPECT_EQ(reply.rfind("ErrNo: 401", 0), 0u) << reply;
  EXPECT_EQ(reply.find(kPassword), std::string::npos);
  settings.SetPassword(kPassword);
  reply = "<Req RequestID=\"5\"/>";
  EXPECT_TRUE(session.Post(CSyncData::kPagePath, reply)) << reply;
  EXPECT_EQ(sim.Received(CSyncData::kPagePath).size(), 2u) << "the refused post was no request";
}
