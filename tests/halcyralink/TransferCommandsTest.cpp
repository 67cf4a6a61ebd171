// halcyralink ftp-exchange against a real pure-ftpd, and send-catalogs against the
// simulated clearinghouse.
#include <gtest/gtest.h>

#include "FtpServerProcess.h"
#include "RunProgram.h"
#include "TransferFixture.h"

using namespace transfer_test;

namespace {

constexpr const char* kFtpUser = "clinic";
constexpr const char* kFtpPassword = "Ftp#Pass2026";

struct TransferCommandFixture : TransferFixture {
  std::string at_home = "--home '" + home.path() + "' ";
};

// Catalog rows of about `bytes` bytes.
std::string CatalogRows(std::size_t bytes) {
  std::string text;
  for (long row = 0; text.size() < bytes; ++row)
    text += "FEE\t" + std::to_string(90000 + row % 9000) + "\t" + std::to_string(row % 500) +
            ".00\tOffice visit, established patient\r\n";
  return text;
}

}  // namespace

TEST_F(TransferCommandFixture, FtpExchangeFetchesThenUploadsEachFileOnce) {
  ASSERT_TRUE(FtpServerProcess::Available()) << "pure-ftpd (run as root) is part of the setup";
  FtpServerProcess ftp(kFtpUser, kFtpPassword);
  const std::string inbound = home.File("x12-in");
  std::filesystem::create_directories(inbound);
  WriteFolders({{"X12",
                 {{"FTPServer", "127.0.0.1"},
                  {"FTPPort", std::to_string(ftp.Port())},
                  {"FTPUserName", kFtpUser},
                  {"FTPPassword", kFtpPassword},
                  {"FTPOutbound", "/outgoing"},
                  {"FTPInbound", "/incoming"},
                  {"FTPFileExt", "*.x12"},
                  {"InputPath", inbound}}}});
  std::filesystem::create_directories(ftp.Home() + "/outgoing");
  Write(ftp.Home() + "/outgoing/one.x12", X12Text("000000401"));
  Write(ftp.Home() + "/outgoing/two.x12", X12Text("000000402"));
  ftp.ChownHome();
  Write(inbound + "/997_000000401.TXT", "ack");

  ProgramRun run = RunProgram(at_home + "ftp-exchange");
  ASSERT_EQ(run.status, 0) << run.output;
  for (const char* line :
       {"fetched  one.x12 (X12 Interchange)\n", "fetched  two.x12 (X12 Interchange)\n",
        "uploaded 997_000000401.TXT (X12 Interchange)\n"})
    EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("fetched 2 file(s), uploaded 1"), std::string::npos) << run.err;
  EXPECT_EQ(halcyra::platform::ReadFileBytes(x12_out + "/two.x12"), X12Text("000000402"));
  EXPECT_FALSE(Exists(ftp.Home() + "/outgoing/one.x12"));
  EXPECT_EQ(halcyra::platform::ReadFileBytes(ftp.Home() + "/incoming/997_000000401.TXT"), "ack");
  EXPECT_EQ(run.output.find(kFtpPassword), std::string::npos);

  // A server that refuses the account: the failure names the operation, exit 1.
  WriteFolders({{"X12",
                 {{"FTPServer", "127.0.0.1"},
                  {"FTPPort", std::to_string(ftp.Port())},
                  {"FTPUserName", kFtpUser},
                  {"FTPPassword", "Wrong#Secret99"},
                  {"FTPOutbound", "/outgoing"}}}});
  run = RunProgram(at_home + "ftp-exchange");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.err.find("Error Reading Files from FTP Server"), std::string::npos) << run.err;
  EXPECT_EQ(run.output.find("Wrong#Secret99"), std::string::npos);
}

TEST_F(TransferCommandFixture, SendCatalogsSendsEachCatalogAndStopsBetweenFilesOnCtrlC) {
  const std::string big = CatalogRows(3 << 20);
  Write(catalog_out + "/a fees.txt", big);
  Write(catalog_out + "/b fees.txt", CatalogRows(1000));

  // Ctrl+C while the first file's blocks go: it is finished, the second waits.
  StartedProgram started(at_home + "send-catalogs");
  ASSERT_TRUE(started.WaitForErr("block 1 of")) << started.Err();
  kill(started.pid(), SIGINT);
  ProgramRun cancelled = started.Wait();
  EXPECT_EQ(cancelled.status, 3) << cancelled.output;
  EXPECT_EQ(cancelled.out,
            "sent   " + catalog_out + "/a fees.txt (" + std::to_string(big.size()) + " bytes)\n");
  EXPECT_NE(cancelled.err.find("cancelled: 1 catalog(s) sent"), std::string::npos) << cancelled.err;
  EXPECT_FALSE(Exists(catalog_out + "/a fees.txt"));
  EXPECT_TRUE(Exists(catalog_out + "/b fees.txt"));

  // A block the clearinghouse refuses: the file stays, exit 1.
  sim.SetFaults({{"Page", "/qvlhipaaeng/QvlCatalogs.asp"},
                 {"Count", "1"},
                 {"EC", "9"},
                 {"ED", "Catalog refused"}});
  ProgramRun failed = RunProgram(at_home + "send-catalogs");
  EXPECT_EQ(failed.status, 1) << failed.output;
  EXPECT_NE(failed.out.find("FAILED " + catalog_out + "/b fees.txt: Error Sending Catalog"),
            std::string::npos)
      << failed.out;
  EXPECT_TRUE(Exists(catalog_out + "/b fees.txt"));

  ProgramRun rest = RunProgram(at_home + "send-catalogs");
  EXPECT_EQ(rest.status, 0) << rest.output;
  EXPECT_NE(rest.out.find("sent   " + catalog_out + "/b fees.txt"), std::string::npos);
  long complete = 0;
  for (const auto& catalog : sim.ReceivedCatalogs()) complete += catalog.complete;
  EXPECT_EQ(complete, 2);
}
