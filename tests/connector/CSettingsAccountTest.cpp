// The account operations of CSettings against the simulated clearinghouse.
#include <gtest/gtest.h>

#include "AccountSettings.h"
#include "ErrorOf.h"
#include "InstallationHome.h"
#include "PracticeSimulator.h"
#include "connector/CSettings.h"
#include "connector/DocumentSettingsFile.h"
#include "platform/FileIo.h"
#include "platform/OsServices.h"

using namespace halcyra::connector;
using namespace halcyra::platform;

namespace {

// Each test gets its own simulator and installation folder. The constructor calls
// WriteAccountSettings with the simulator before any test body runs, so each CSettings a test
// creates starts from those stored account settings.
struct AccountFixture : ::testing::Test {
  PracticeSimulator sim;
  InstallationHome home;

  AccountFixture() { WriteAccountSettings(sim); }
};

}  // namespace

// The first fetch has no document settings file yet, so the file is built from the server's reply
// alone: four documents, with their attributes in the server's order (FTPUserName last). The bytes
// saved on disk must not contain the word Document in readable form.
TEST_F(AccountFixture, GetIntDocumentsCreatesThenMergesFolders) {
  ASSERT_TRUE(CSettings().GetIntDocuments());
  DocumentSettingsFile folders = DocumentSettingsFile::Load();
  ASSERT_EQ(folders.Documents().size(), 4u);
  pugi::xml_node x12 = folders.FindByCode("X12");
  EXPECT_STREQ(x12.attribute("RowDelimiter").value(), "~");
  EXPECT_STREQ(x12.attribute("Standard").value(), "1");
  EXPECT_STREQ(x12.attribute("RecNameAtt").value(), "@TransactionID_@InterchangeID.TXT");
  pugi::xml_node notes = folders.FindByCode("QVLNOTIFMSG");
  EXPECT_STREQ(notes.attribute("RowDelimiter").value(), "2");
  EXPECT_STREQ(notes.attribute("RecNameAtt").value(), "EDI_@Date.TXT");
  EXPECT_STREQ(notes.attribute("FTPPort").value(), "21");
  EXPECT_STREQ(notes.last_attribute().name(), "FTPUserName");
  EXPECT_EQ(ReadFileBytes(DocumentSettingsFile::DefaultPath()).find("Document"), std::string::npos);

  // The user configures a document, an old document stays, then the list is fetched again.
  x12.attribute("InputPath").set_value("/srv/in");
  x12.attribute("FTPServer").set_value("ftp.practice.example");
  x12.attribute("Name").set_value("Renamed locally");
  x12.remove_attribute("FTPInbound");
  // A document the server does not list is added locally, to show that the merge keeps entries
  // that exist only on this side.
  pugi::xml_node old = folders.Root().append_child("Document");
  old.append_attribute("ID").set_value("9");
  old.append_attribute("Code").set_value("OLDDOC");
  folders.Save();

  // The second fetch merges instead of replacing. Values the user set (InputPath, FTPServer)
  // survive, the server's Name overwrites the local one, the removed FTPInbound comes back, and
  // OLDDOC stays, which gives 4 + 1 = 5 documents.
  ASSERT_TRUE(CSettings().GetIntDocuments());
  DocumentSettingsFile merged = DocumentSettingsFile::Load();
  EXPECT_EQ(merged.Documents().size(), 5u);
  pugi::xml_node kept = merged.FindByCode("X12");
  EXPECT_STREQ(kept.attribute("InputPath").value(), "/srv/in");
  EXPECT_STREQ(kept.attribute("FTPServer").value(), "ftp.practice.example");
  EXPECT_STREQ(kept.attribute("Name").value(), "X12 Interchange") << "the server's name wins";
  EXPECT_TRUE(kept.attribute("FTPInbound")) << "missing attributes are added";
  EXPECT_TRUE(merged.FindByCode("OLDDOC"));
}

TEST_F(AccountFixture, GetIntDocumentsFailures) {
  struct Case {
    std::map<std::string, std::string> faults;
    std::int32_t error;
    std::string text;
  } cases[] = {
      {{{"Status", "500"}}, kSettingsDownloadFailed, "Error Downloading Interchange Settings\r\n"},
      {{{"NotXml", "1"}}, kInvalidSettingsReply, "Invalid Server Response.\r\nLock Account.\r\n"},
      {{{"EC", "12"}, {"ED", "Account locked"}},
       kSettingsReplyError,
       "ErrorCode: 12, ErrorDescription:Account locked"},
  };
  for (const auto& c : cases) {
    sim.SetFaults(c.faults);
    const AutomationError error = ErrorOf([] { CSettings().GetIntDocuments(); });
    const std::string& text = error.description();
    EXPECT_EQ(error.number(), c.error) << c.text;
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
    EXPECT_NE(text.find(CSettings::kDefaultSupportSite), std::string::npos) << text;
    EXPECT_EQ(text.find(kPassword), std::string::npos);
    // The faults are cleared at the end of every pass, so the next case starts from a simulator
    // that answers normally.
    sim.ClearFaults();
  }
  EXPECT_FALSE(FileExists(DocumentSettingsFile::DefaultPath()));
}

// All four cases must fail before any request is made. The first is a wrong old password and the
// second a confirmation that differs. The last two are weak new passwords, each refused with its
// own number.
TEST_F(AccountFixture, ChangePasswordChecksLocallyBeforePosting) {
  struct Case {
    std::string old_password, new_password, confirmation;
    std::int32_t error;
  } cases[] = {
      {"wrong", "New$pass1", "New$pass1", kInvalidOldPassword},
      {kPassword, "New$pass1", "New$pass2", kPasswordConfirmationDiffers},
      {kPassword, "short", "short", 1},
      {kPassword, "lowercaseonly", "lowercaseonly", 7},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ErrorOf([&] {
                CSettings().ChangePassword(c.old_password, c.new_password, c.confirmation);
              }).number(),
              c.error)
        << c.new_password;
  EXPECT_TRUE(sim.Received("/qvlhipaaeng/QvlChgPwd.asp").empty()) << "nothing was posted";
}

// When the server refuses, its EC becomes the error number and its ED the whole description, and
// the stored password stays unchanged. Once the faults are cleared, the change succeeds and the
// new password is stored.
TEST_F(AccountFixture, ChangePasswordOnTheServer) {
  // The server refuses: its EC and ED come back as the error.
  sim.SetFaults({{"Page", "/qvlhipaaeng/QvlChgPwd.asp"}, {"EC", "42"}, {"ED", "Try later"}});
  const AutomationError refusal =
      ErrorOf([] { CSettings().ChangePassword(kPassword, "New$pass1", "New$pass1"); });
  EXPECT_EQ(refusal.number(), 42);
  EXPECT_EQ(refusal.description(), "Try later");
  EXPECT_EQ(CSettings().Password(), kPassword);
  sim.ClearFaults();

  EXPECT_TRUE(CSettings().ChangePassword(kPassword, "New$pass1", "New$pass1"));
  EXPECT_EQ(CSettings().Password(), "New$pass1");
  // The server took it too: the old password is refused now.
  CSettings settings;
  // The old password is put back only locally. A failing download then proves that the simulator
  // now expects the new password.
  settings.SetPassword(kPassword);
  EXPECT_EQ(ErrorOf([] { CSettings().GetIntDocuments(); }).number(), kSettingsDownloadFailed);
}

// An EC is read as a decimal number. Leading zeros and surrounding blanks are allowed, so "00" and
// " 0 " mean success and "007" gives 7. A sign is kept, so "-3" gives -3. Hexadecimal, letters or
// a value too large to convert give ComponentError(103), naming the quoted text. GetIntDocuments
// reports every failing EC as ComponentError(110) and echoes the raw EC text.
TEST_F(AccountFixture, ErrorCodesAreComparedAsNumbers) {
  struct Case {
    std::string ec;
    bool success;
    std::int32_t error;   // of ChangePassword when it fails
    std::string in_text;  // of its description
  } cases[] = {
      {"00", true, 0, ""},
      {" 0 ", true, 0, ""},
      {"007", false, 7, "Refused"},
      {"-3", false, -3, "Refused"},
      {"X1", false, ComponentError(103), "\"X1\" is not a number"},
      {"0x0", false, ComponentError(103), "\"0x0\" is not a number"},
      {"99999999999", false, ComponentError(103), "not a number"},
  };
  for (const auto& c : cases) {
    sim.SetFaults({{"EC", c.ec}, {"ED", "Refused"}});
    if (c.success) {
      EXPECT_TRUE(CSettings().GetIntDocuments()) << c.ec;
      EXPECT_TRUE(CSettings().ChangePassword(kPassword, "New$pass1", "New$pass1")) << c.ec;
      // The success came from the fault, not from a real change, so the simulator still holds the
      // old password. Restoring it locally keeps the next case's posts valid.
      CSettings().SetPassword(kPassword);  // the fault answered, the server kept the old one
    } else {
      const AutomationError download = ErrorOf([] { CSettings().GetIntDocuments(); });
      EXPECT_EQ(download.number(), ComponentError(110)) << c.ec;
      EXPECT_NE(download.description().find("ErrorCode: " + c.ec + ","), std::string::npos)
          << download.description();
      const AutomationError change =
          ErrorOf([] { CSettings().ChangePassword(kPassword, "New$pass1", "New$pass1"); });
      EXPECT_EQ(change.number(), c.error) << c.ec;
      EXPECT_NE(change.number(), 0) << c.ec;
      EXPECT_NE(change.description().find(c.in_text), std::string::npos) << change.description();
      EXPECT_EQ(CSettings().Password(), kPassword);
    }
    sim.ClearFaults();
  }
}

TEST_F(AccountFixture, Windows1252RepliesAreReadAsWindows1252) {
  // "Café – ok" sent in Windows-1252 (E9, 96), which is not valid UTF-8.
  sim.SetFaults({{"EC", "5"}, {"ED", "Caf\xC3\xA9 \xE2\x80\x93 ok"}, {"Cp1252", "1"}});
  const AutomationError error =
      ErrorOf([] { CSettings().ChangePassword(kPassword, "New$pass1", "New$pass1"); });
  EXPECT_EQ(error.number(), 5);
  // The description must arrive as the UTF-8 form of the same text, so the reply is decoded as
  // Windows-1252 rather than passed through byte for byte.
  EXPECT_EQ(error.description(), "Caf\xC3\xA9 \xE2\x80\x93 ok");
}
