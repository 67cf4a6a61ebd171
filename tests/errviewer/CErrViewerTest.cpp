#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <pugixml.hpp>

#include <filesystem>

#include "ChildProcess.h"
#include "ErrorOf.h"
#include "InstallationHome.h"
#include "ReportFixtures.h"
#include "connector/envelope/QvlEnvelope.h"
#include "errviewer/CErrViewer.h"
#include "errviewer/NotifIndex.h"
#include "errviewer/ReportFolder.h"
#include "errviewer/mReportHtml.h"
#include "platform/ComponentRegistry.h"
#include "platform/FileIo.h"

using halcyra::connector::envelope::QvlEnvelope;
using halcyra::errviewer::CErrViewer;
using halcyra::errviewer::NotifEntry;
using halcyra::errviewer::NotifIndex;

namespace {

// An installation folder of its own for each test.
class CErrViewerTest : public ::testing::Test {
 protected:
  InstallationHome home;
  CErrViewer viewer;

  std::string ReportFolder() const { return home.path() + "/ErrorReport/"; }
  std::vector<NotifEntry> Index() const { return NotifIndex(ReportFolder()).Entries(); }
};

TEST_F(CErrViewerTest, FirstReportCreatesTheFolderIndexAndImages) {
  const auto envelope = NotificationEnvelope("BATCH0001.TXT", true);
  viewer.SaveErrorFile(*envelope, "");

  const auto entries = Index();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].RefFileName, "BATCH0001.TXT");
  EXPECT_EQ(entries[0].RefFileDate, "2026-01-05 14:03:00");
  EXPECT_EQ(entries[0].Date.size(), 19u);
  EXPECT_EQ(entries[0].Date[4], '-');
  EXPECT_EQ(entries[0].Date[13], ':');
  // Named by a new token; holds the whole FileReport.
  const std::string name = std::filesystem::path(entries[0].File).filename().string();
  EXPECT_EQ(entries[0].File, ReportFolder() + name);
  EXPECT_EQ(name.size(), 36u + 4u);
  EXPECT_EQ(name.find_first_not_of("0123456789ABCDEF-"), 36u) << name;
  pugi::xml_document stored;
  ASSERT_TRUE(halcyra::errviewer::LoadStoredReport(entries[0].File, stored));
  EXPECT_STREQ(stored.document_element().name(), "FileReport");
  EXPECT_EQ(halcyra::errviewer::mReportHtml::RenderReport(stored),
            halcyra::errviewer::mReportHtml::RenderReport(envelope->ReportData().first_child()));
  // The attributes in their order; the index root.
  pugi::xml_document index;
  ASSERT_TRUE(index.load_file((ReportFolder() + "NotifFiles.xml").c_str()));
  std::vector<std::string> names;
  for (auto attribute : index.child("NotifFiles").child("Notif").attributes())
    names.push_back(attribute.name());
  EXPECT_EQ(names, (std::vector<std::string>{"RefFileName", "RefFileDate", "Date", "File"}));
  for (const char* image : {"qvp-halog.gif", "qvp_error.gif", "filesummaryinfo.jpg", "qvp_l4.gif"})
    EXPECT_TRUE(halcyra::platform::FileExists(ReportFolder() + image)) << image;
  EXPECT_EQ(halcyra::platform::ReadFileBytes(ReportFolder() + "qvp_error.gif").substr(0, 6),
            "GIF89a");
}

TEST_F(CErrViewerTest, NewestReportComesFirst) {
  viewer.SaveErrorFile(*NotificationEnvelope("FIRST.TXT", false), "");
  viewer.SaveErrorFile(*NotificationEnvelope("SECOND.TXT", true), "");
  viewer.SaveErrorFile(*NotificationEnvelope("THIRD.TXT", false), "");
  const auto entries = Index();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].RefFileName, "THIRD.TXT");
  EXPECT_EQ(entries[1].RefFileName, "SECOND.TXT");
  EXPECT_EQ(entries[2].RefFileName, "FIRST.TXT");
  // A flat list is stored as an ErrorFile of copies of the errors, in order.
  pugi::xml_document stored;
  ASSERT_TRUE(halcyra::errviewer::LoadStoredReport(entries[0].File, stored));
  EXPECT_STREQ(stored.document_element().name(), "ErrorFile");
  EXPECT_EQ(std::distance(stored.document_element().children("Error").begin(),
                          stored.document_element().children("Error").end()),
            2);
  EXPECT_STREQ(stored.document_element().last_child().attribute("ErrorCode").value(), "1");
}

TEST_F(CErrViewerTest, CorruptOrForeignIndexIsReplaced) {
  for (const char* content :
       {"<NotifFiles><Notif", "<Other><Notif RefFileName='x'/></Other>", ""}) {
    SCOPED_TRACE(content);
    std::filesystem::create_directories(ReportFolder());
    halcyra::platform::WriteFileBytes(ReportFolder() + "NotifFiles.xml", content);
    viewer.SaveErrorFile(*NotificationEnvelope("NEW.TXT", false), "");
    const auto entries = Index();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].RefFileName, "NEW.TXT");
  }
}

TEST_F(CErrViewerTest, EmptyEnvelopeStoresAnEmptyErrorFile) {
  QvlEnvelope envelope;
  viewer.SaveErrorFile(envelope, home.File("errors.txt"));
  const auto entries = Index();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].RefFileName, "");
  EXPECT_EQ(entries[0].RefFileDate, "");
  pugi::xml_document stored;
  ASSERT_TRUE(halcyra::errviewer::LoadStoredReport(entries[0].File, stored));
  EXPECT_STREQ(stored.document_element().name(), "ErrorFile");
  EXPECT_FALSE(stored.document_element().first_child());
  EXPECT_EQ(halcyra::platform::ReadFileBytes(home.File("errors.txt")),
            "FileName\tFileDate\tFileID\tDocumentID\tIntCtrlNumber\tGroupSenderID\t"
            "Ref/Claim-Number\tErrorCode\tName\tErrorMessage\tErrorData\r\n");
  // The empty report still renders: headings without rows.
  EXPECT_NE(
      halcyra::errviewer::mReportHtml::RenderReport(entries[0].File).find("File Name: , Date: "),
      std::string::npos);
}

TEST_F(CErrViewerTest, TextFileHasOneLinePerErrorInWindows1252) {
  auto envelope = NotificationEnvelope("NÚÑEZ.TXT", false);
  pugi::xml_node second = envelope->ErrorsNode().last_child();
  second.remove_attribute("ErrorCode");
  second.attribute("ErrorMessage") = "two\tcolumns\r\nand lines";
  viewer.SaveErrorFile(*envelope, home.File("errors.txt"));
  const std::string text = halcyra::platform::ReadFileBytes(home.File("errors.txt"));
  EXPECT_EQ(text,
            "FileName\tFileDate\tFileID\tDocumentID\tIntCtrlNumber\tGroupSenderID\t"
            "Ref/Claim-Number\tErrorCode\tName\tErrorMessage\tErrorData\r\n"
            "N\xDA\xD1"
            "EZ.TXT\t2026-01-05 14:03:00\t5501\t0\t000000123\t593456789\tCLM-1001\t0\t"
            "NM109\tInvalid NPI\tNM1*82*1*REYES\r\n"
            "N\xDA\xD1"
            "EZ.TXT\t2026-01-05 14:03:00\t5501\t0\t000000123\t593456789\tCLM-1001\t\t"
            "NM109\ttwo columns  and lines\tNM1*82*1*REYES\r\n");
}

TEST_F(CErrViewerTest, FileReportTextFileTakesTheFileColumnsFromTheReport) {
  viewer.SaveErrorFile(*NotificationEnvelope("BATCH0001.TXT", true), home.File("report.txt"));
  const std::string text = halcyra::platform::ReadFileBytes(home.File("report.txt"));
  // One line per Error anywhere in the report: file, interchange, group, transaction,
  // two of the first claim, its detail, and one each of two more claims.
  EXPECT_EQ(CountOf(text, "\r\n"), 1 + 9);
  EXPECT_NE(text.find("\r\nBATCH0001.TXT\t2026-01-05 14:03:00\t5501\t\t\t\t000000123\t0\tISA15\t"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\r\nBATCH0001.TXT\t2026-01-05 14:03:00\t5501\t\t000000123\t593456789\t"
                      "CLM-1001\t0\tNM109\tInvalid NPI check digit for the rendering provider\t"
                      "NM1*82*1*REYES*DANIEL****XX*1588667721\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\t\t\tSV101\tProcedure not covered for the diagnosis\t\r\n"),
            std::string::npos);
}

TEST_F(CErrViewerTest, MissingRequiredAttributeFailsWithTheStepAndStoresNothing) {
  viewer.SaveErrorFile(*NotificationEnvelope("FIRST.TXT", false), "");
  auto envelope = NotificationEnvelope("BAD.TXT", false);
  envelope->ErrorsNode().first_child().remove_attribute("GroupSenderID");
  const auto error = ErrorOf([&] { viewer.SaveErrorFile(*envelope, home.File("bad.txt")); });
  EXPECT_EQ(error.number(), halcyra::platform::kObjectNotSet);
  EXPECT_EQ(error.source(), "QvlClteErrViewer");
  EXPECT_TRUE(error.description().ends_with(", Line: 4")) << error.description();
  EXPECT_NE(error.description().find("GroupSenderID"), std::string::npos);
  ASSERT_EQ(Index().size(), 1u);
  EXPECT_FALSE(halcyra::platform::FileExists(home.File("bad.txt")));
  // Without a text file the same errors are stored as they are.
  viewer.SaveErrorFile(*envelope, "");
  EXPECT_EQ(Index().size(), 2u);
}

TEST_F(CErrViewerTest, FolderThatCannotBeCreatedFailsAtTheFirstStep) {
  halcyra::platform::WriteFileBytes(home.File("ErrorReport"), "a file in the way");
  const auto error =
      ErrorOf([&] { viewer.SaveErrorFile(*NotificationEnvelope("X.TXT", false), ""); });
  EXPECT_TRUE(error.description().ends_with(", Line: 1")) << error.description();
}

TEST_F(CErrViewerTest, CreateNotifFileWritesTheChosenFormat) {
  const std::string folder = home.path() + "/inbound/";
  std::filesystem::create_directories(folder);

  viewer.CreateNotifFile(*NotificationEnvelope("A.TXT", true), folder, "notif.txt", 0);
  EXPECT_TRUE(
      halcyra::platform::ReadFileBytes(folder + "notif.txt").starts_with("FileName\tFileDate\t"));
  EXPECT_EQ(Index().size(), 1u);

  // The HTML copy of a file report is the file report page, summary included, that
  // tells a browser its character set.
  viewer.CreateNotifFile(*NotificationEnvelope("B.TXT", true), folder, "notif.htm", 1);
  const std::string page = halcyra::platform::ReadFileBytes(folder + "notif.htm");
  EXPECT_TRUE(
      page.starts_with("<meta charset=\"windows-1252\">\r\n<table border=\"0\"><tr><td>"
                       "<img src=\"qvp-halog.gif\">"))
      << page;
  EXPECT_NE(page.find("filesummaryinfo.jpg"), std::string::npos);
  EXPECT_NE(page.find("N\xDA\xD1"
                      "EZ, JOS\xC9"),
            std::string::npos);  // Windows-1252
  EXPECT_EQ(page.find("<HEAD>"), std::string::npos);
  EXPECT_EQ(Index().size(), 2u);
  EXPECT_EQ(Index()[0].RefFileName, "B.TXT");

  // Without a report, the error list; a bare FileInfo is shown as a file report.
  viewer.CreateNotifFile(*NotificationEnvelope("C.TXT", false), folder, "list.htm", 1);
  EXPECT_NE(halcyra::platform::ReadFileBytes(folder + "list.htm").find("File Name: C.TXT, Date: "),
            std::string::npos);
  auto bare = NotificationEnvelope("D.TXT", true);
  pugi::xml_node report = bare->ReportData().child("FileReport");
  bare->ReportData().append_copy(report.child("FileInfo"));
  bare->ReportData().remove_child(report);
  viewer.CreateNotifFile(*bare, folder, "bare.htm", 1);
  EXPECT_NE(halcyra::platform::ReadFileBytes(folder + "bare.htm").find("size=\"2\">D.TXT</font>"),
            std::string::npos);
  EXPECT_EQ(Index().size(), 4u);

  // Any other format stores nothing and writes nothing.
  viewer.CreateNotifFile(*NotificationEnvelope("E.TXT", true), folder, "none.txt", 2);
  EXPECT_FALSE(halcyra::platform::FileExists(folder + "none.txt"));
  EXPECT_EQ(Index().size(), 4u);
}

TEST_F(CErrViewerTest, CreateNotifFilePassesErrorsOnUnchanged) {
  auto envelope = NotificationEnvelope("A.TXT", false);
  envelope->ErrorsNode().first_child().remove_attribute("Name");
  const auto error =
      ErrorOf([&] { viewer.CreateNotifFile(*envelope, home.path() + "/", "a.txt", 0); });
  EXPECT_EQ(error.number(), halcyra::platform::kObjectNotSet);
  EXPECT_TRUE(error.description().ends_with(", Line: 4"));
}

TEST_F(CErrViewerTest, CreatedByProgrammaticIdentifier) {
  auto object = halcyra::platform::CreateObjectAs<CErrViewer>("QvlClteErrViewer.CErrViewer");
  ASSERT_TRUE(object);
  object->SaveErrorFile(*NotificationEnvelope("X.TXT", false), "");
  EXPECT_EQ(Index().size(), 1u);
}

// Two processes storing reports at once both keep every entry of the index.
TEST_F(CErrViewerTest, TwoProcessesStoringAtOnceLoseNoEntry) {
  constexpr int kReportsEach = 15;
  std::vector<pid_t> children;
  for (const char* name : {"LEFT", "RIGHT"}) {
    children.push_back(ForkRunning([&] {
      CErrViewer child_viewer;
      for (int i = 0; i < kReportsEach; ++i)
        child_viewer.SaveErrorFile(
            *NotificationEnvelope(std::string(name) + std::to_string(i), i % 2 == 0), "");
      return 0;
    }));
    ASSERT_GE(children.back(), 0);
  }
  for (pid_t pid : children) EXPECT_EQ(WaitFor(pid), 0);
  const auto entries = Index();
  ASSERT_EQ(entries.size(), 2u * kReportsEach);
  NotifIndex index(ReportFolder());
  for (const auto& entry : entries) {
    pugi::xml_document stored;
    EXPECT_TRUE(halcyra::errviewer::LoadStoredReport(index.StoredReportPath(entry), stored));
  }
}

TEST(NotifIndexPaths, StoredReportsResolveInsideTheReportFolder) {
  NotifIndex index("/home/x/ErrorReport/");
  const struct {
    std::string file;
    std::string resolved;
  } cases[] = {
      {"/home/x/ErrorReport/A.xml", "/home/x/ErrorReport/A.xml"},
      {"C:\\Program Files\\Medora\\ErrorReport\\B.xml", "/home/x/ErrorReport/B.xml"},
      {"/etc/../etc/passwd", "/home/x/ErrorReport/passwd"},
      // No file name at the end: nothing to open, never the folder or its parent.
      {"..", ""},
      {"C:\\reports\\..", ""},
      {"/home/x/ErrorReport/.", ""},
      {"/home/x/ErrorReport/", ""},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(index.StoredReportPath({"", "", "", c.file}), c.resolved) << c.file;
}

}  // namespace
