// The FTP exchange against a real pure-ftpd on loopback, and on to the clearinghouse.
#include <gtest/gtest.h>

#include "ErrorOf.h"
#include "FtpServerProcess.h"
#include "TransferFixture.h"
#include "connector/ftp/CFtpClient.h"

using namespace halcyra::platform;
using namespace halcyra::connector;
using namespace halcyra::connector::ftp;
using namespace transfer_test;

namespace {

constexpr const char* kFtpUser = "clinic";
// The account password for the local server. Failure tests check that error descriptions never
// contain it.
constexpr const char* kFtpPassword = "Ftp#Pass2026";

// Starts an FTP server for each test and points the X12 folder's FTP settings at it.
struct FtpFixture : TransferFixture {
  std::unique_ptr<FtpServerProcess> ftp;
  std::string inbound = home.File("x12-in");

  void SetUp() override {
    // Without the server the test fails instead of being skipped.
    ASSERT_TRUE(FtpServerProcess::Available()) << "pure-ftpd (run as root) is part of the setup";
    ftp = std::make_unique<FtpServerProcess>(kFtpUser, kFtpPassword);
    std::filesystem::create_directories(inbound);
    // The port is passed as text. A non-numeric value is shown later to fail with kTypeMismatch.
    Configure(kFtpPassword, std::to_string(ftp->Port()));
  }

  void Configure(const std::string& password, const std::string& port) {
    // Replaces the folder settings on each call, so a test can switch the password or port partway
    // through.
    WriteFolders({{"X12",
                   {{"FTPServer", "127.0.0.1"},
                    {"FTPPort", port},
                    {"FTPUserName", kFtpUser},
                    {"FTPPassword", password},
                    {"FTPOutbound", "/outgoing"},
                    {"FTPInbound", "/incoming/x12"},
                    {"FTPFileExt", "*.x12"},
                    {"InputPath", inbound},
                    {"Standard", "1"},
                    {"RecNameAtt", "@TransactionID_@InterchangeID.TXT"}}}});
  }
};

}  // namespace

TEST_F(FtpFixture, DownloadedFilesAreSentToTheClearinghouse) {
  const std::string outgoing = ftp->Home() + "/outgoing";
  std::filesystem::create_directories(outgoing);
  const std::string names[] = {"batch one.x12", "Peña \"7\".x12"};
  Write(outgoing + "/" + names[0], X12Text("000000301"));
  Write(outgoing + "/" + names[1], X12Text("000000302"));
  Write(outgoing + "/readme.txt", "not ours");
  Write(x12_out + "/" + names[1], "waiting from before");
  // Files written by the test are handed to the server's account so the server can read and delete
  // them.
  ftp->ChownHome();

  CFileTransfer transfer;
  // GetFTPFiles downloads the files that match the mask into x12_out and removes them from the
  // server.
  ASSERT_TRUE(transfer.GetFTPFiles());
  EXPECT_EQ(ReadFileBytes(x12_out + "/" + names[0]), X12Text("000000301"));
  EXPECT_FALSE(Exists(outgoing + "/" + names[0])) << "fetched files leave the server";
  EXPECT_EQ(ReadFileBytes(x12_out + "/" + names[1]), "waiting from before")
      << "a file that waits to be sent is not overwritten";
  EXPECT_TRUE(Exists(outgoing + "/" + names[1]));
  EXPECT_TRUE(Exists(outgoing + "/readme.txt")) << "outside the mask";

  // Once the waiting copy is gone, the second fetch takes the file from the server.
  std::filesystem::remove(x12_out + "/" + names[1]);
  ASSERT_TRUE(transfer.GetFTPFiles());
  long count = 0;
  ASSERT_TRUE(transfer.SendFiles(count));
  EXPECT_EQ(count, 2);
  auto files = sim.ReceivedFiles();
  ASSERT_EQ(files.size(), 2u);
  // Name order compares bytes, so the capital "P" sorts before "b".
  EXPECT_EQ(files[0].name, names[1]) << "name order: \"P\" before \"b\"";
  EXPECT_EQ(files[1].name, names[0]);
  EXPECT_EQ(sim.ReceivedFileContent(files[0].token), X12Text("000000302"));
  EXPECT_EQ(sim.ReceivedFileContent(files[1].token), X12Text("000000301"));
  EXPECT_TRUE(Exists(x12_history + "/" + names[1]));
}

TEST_F(FtpFixture, InboundFilesAreUploadedAndStay) {
  // Apostrophes, spaces and non-ASCII names must upload under their own names.
  Write(inbound + "/ack 'one'.txt", TextRows(3));
  Write(inbound + "/ÄÖÜ.txt", "umlauts");
  CFileTransfer transfer;
  long sent = 0;
  ASSERT_TRUE(transfer.SendFTPFiles(sent));
  EXPECT_EQ(sent, 2);
  EXPECT_EQ(ReadFileBytes(ftp->Home() + "/incoming/x12/ack 'one'.txt"), TextRows(3));
  EXPECT_EQ(ReadFileBytes(ftp->Home() + "/incoming/x12/ÄÖÜ.txt"), "umlauts");
  EXPECT_TRUE(Exists(inbound + "/ack 'one'.txt"));
  // No entry starting with '.' may remain in the remote folder.
  for (const auto& entry : std::filesystem::directory_iterator(ftp->Home() + "/incoming/x12"))
    EXPECT_NE(entry.path().filename().string().front(), '.') << "no temporary left behind";
  ASSERT_TRUE(transfer.SendFTPFiles(sent));
  // sent is added to, not reset, and the files stay local, so every call uploads them again.
  EXPECT_EQ(sent, 4) << "uploaded again by every call";
}

TEST_F(FtpFixture, FailuresNameTheOperationAndNeverThePassword) {
  Write(inbound + "/a.txt", "A");
  const std::string wrong = "Wrong#Secret99";
  // With the wrong password, login fails in both directions.
  Configure(wrong, std::to_string(ftp->Port()));
  long sent = 0;
  {
    CFileTransfer transfer;
    AutomationError get = ErrorOf([&] { transfer.GetFTPFiles(); });
    EXPECT_EQ(get.number(), kFtpReadFailed);
    EXPECT_EQ(get.source(), "CFileTransfer.GetFTPFiles");
    // rfind(prefix, 0) == 0 checks that the description starts with that text.
    EXPECT_EQ(get.description().rfind("Error Reading Files from FTP Server", 0), 0u);
    AutomationError put = ErrorOf([&] { transfer.SendFTPFiles(sent); });
    EXPECT_EQ(put.source(), "CFileTransfer.SendFTPFiles");
    EXPECT_EQ(put.description().rfind("Error Sending File: a.txt", 0), 0u);
    for (const auto& error : {get, put}) {
      EXPECT_EQ(error.description().find(wrong), std::string::npos);
      EXPECT_EQ(error.description().find(kFtpPassword), std::string::npos);
    }
  }
  Configure(kFtpPassword, "twenty-one");
  // A non-numeric port is rejected with kTypeMismatch.
  EXPECT_EQ(ErrorOf([&] { CFileTransfer().SendFTPFiles(sent); }).number(), kTypeMismatch);
  Configure(kFtpPassword, std::to_string(ftp->Port()));
  std::filesystem::remove_all(inbound);
  // A missing local inbound folder fails before anything is counted, so sent stays 0.
  EXPECT_EQ(ErrorOf([&] { CFileTransfer().SendFTPFiles(sent); }).number(), kPathNotFound);
  EXPECT_EQ(sent, 0);
}

TEST(FtpTls, ExplicitTlsIsUsedWhenOfferedAndItsPeerVerified) {
  ASSERT_TRUE(FtpServerProcess::Available());
  FtpServerProcess ftp(kFtpUser, kFtpPassword, /*tls=*/true);  // refuses cleartext logins
  TempFolder local;
  WriteFileBytes(local.File("claims.x12"), X12Text());

  CFtpClient client;
  client.SetFtpHost("127.0.0.1");
  client.SetFtpPort(ftp.Port());
  client.SetFtpUser(kFtpUser);
  client.SetFtpPassword(kFtpPassword);
  client.SetLocalFolder(local.path());
  client.SetRemoteFolder("drop");
  // The server's certificate is not yet trusted, so the upload is refused.
  EXPECT_FALSE(client.PutFile("claims.x12", "claims.x12")) << "an unknown certificate is refused";
  EXPECT_EQ(client.LastError().find(kFtpPassword), std::string::npos);

  // Trusting the server's certificate file lets the same upload succeed.
  client.SetCAFile(ftp.CertFile());
  ASSERT_TRUE(client.PutFile("claims.x12", "claims.x12")) << client.LastError();
  EXPECT_EQ(ReadFileBytes(ftp.Home() + "/drop/claims.x12"), X12Text());

  TempFolder back;
  client.SetLocalFolder(back.path());
  client.SetRemoteFileMask("*.*");
  client.SetDownloadOption(true);
  // With the download option set, the test expects the remote copy to be gone after GetFiles.
  ASSERT_TRUE(client.GetFiles(0)) << client.LastError();
  EXPECT_EQ(ReadFileBytes(back.File("claims.x12")), X12Text());
  EXPECT_FALSE(std::filesystem::exists(ftp.Home() + "/drop/claims.x12"));
}

// Each received file goes to the remote inbound folder right after it is saved; when
// the upload fails the message is not kept, so it comes again whole.
TEST_F(FtpFixture, ReceivedFilesAreUploadedRightAfterSaving) {
  sim.PutMessage(kUser, Envelope997("000000401"));
  long count = 0;
  {
    CFileTransfer transfer;
    ASSERT_TRUE(transfer.ReceiveFiles(count));
  }
  // The name follows RecNameAtt: transaction 997, underscore, interchange 000000401, then .TXT.
  const std::string name = "997_000000401.TXT";
  // The uploaded copy must equal the file saved locally.
  EXPECT_EQ(ReadFileBytes(ftp->Home() + "/incoming/x12/" + name),
            ReadFileBytes(inbound + "/" + name));

  const std::string wrong = "Wrong#Secret99";
  Configure(wrong, std::to_string(ftp->Port()));
  const std::string id = sim.PutMessage(kUser, Envelope997("000000402"));
  AutomationError error = ErrorOf([&] { CFileTransfer().ReceiveFiles(count); });
  // An upload failure during receive surfaces as component error 106 and names the file.
  EXPECT_EQ(error.number(), ComponentError(106));
  EXPECT_EQ(error.description().rfind("Error Sending File: 997_000000402.TXT", 0), 0u)
      << error.description();
  EXPECT_EQ(error.description().find(wrong), std::string::npos);
  // The saved file is removed and the message stays waiting, so the next run receives it whole.
  EXPECT_FALSE(Exists(inbound + "/997_000000402.TXT"));
  EXPECT_EQ(sim.WaitingMessages(kUser), std::vector<std::string>{id});

  Configure(kFtpPassword, std::to_string(ftp->Port()));
  ASSERT_TRUE(CFileTransfer().ReceiveFiles(count));
  EXPECT_TRUE(Exists(ftp->Home() + "/incoming/x12/997_000000402.TXT"));
  EXPECT_TRUE(Exists(inbound + "/997_000000402.TXT"));
  // No "_2" copy appears, because the earlier local copy was removed.
  EXPECT_FALSE(Exists(inbound + "/997_000000402_2.TXT"));
  EXPECT_TRUE(sim.WaitingMessages(kUser).empty());
}
