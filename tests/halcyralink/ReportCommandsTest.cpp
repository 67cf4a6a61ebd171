// The front end's report commands over reports stored by the viewer.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "HeadlessBrowser.h"
#include "NotificationEnvelopes.h"
#include "RunProgram.h"
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "connector/envelope/QvlEnvelope.h"
#include "errviewer/CErrViewer.h"
#include "errviewer/NotifIndex.h"
#include "platform/FileIo.h"
#include "platform/PrivateFiles.h"
#include "platform/Text.h"
#include "settings/CTWSettFile.h"

namespace {

// A folder with a settings file is an installation.
void MakeInstallation(const TempFolder& home) {
  ScopedEnv env("HALCYRA_HOME", home.path());
  halcyra::settings::CTWSettFile().SetTWSetting("sUserName", "practice1");
}

// Stores a flat error list of one error for FLAT.TXT, in an installation.
void StoreFlatList(const TempFolder& home, const char* message) {
  MakeInstallation(home);
  ScopedEnv env("HALCYRA_HOME", home.path());
  halcyra::connector::envelope::QvlEnvelope flat;
  pugi::xml_node error = flat.ErrorsNode().append_child("Error");
  for (auto [name, value] : {std::pair{"FileName", "FLAT.TXT"},
                             {"FileDate", "2026-01-05"},
                             {"FileID", "9"},
                             {"DocumentID", "0"},
                             {"IntCtrlNumber", "000000123"},
                             {"GroupSenderID", "S1"},
                             {"ReferenceNumber", "CLM-1"},
                             {"ErrorCode", "0"},
                             {"Name", "NM109"},
                             {"ErrorMessage", message},
                             {"ErrorData", "NM1*82"}})
    error.append_attribute(name) = value;
  halcyra::errviewer::CErrViewer().SaveErrorFile(flat, "");
}

// Stores a flat error list for FLAT.TXT, then a file report for REPORT.TXT.
void StoreTwoReports(const TempFolder& home) {
  StoreFlatList(home, "<b>Bad</b> & \"NPI\"");
  ScopedEnv env("HALCYRA_HOME", home.path());
  halcyra::errviewer::CErrViewer viewer;

  halcyra::connector::envelope::QvlEnvelope with_report;
  AddFileReport(with_report, "REPORT.TXT");
  viewer.SaveErrorFile(with_report, "");
}

TEST(ReportCommands, ListAndWriteStoredReports) {
  TempFolder home;
  ProgramRun run = RunInHome(home.path(), "reports");
  EXPECT_EQ(run.status, 1) << "not an installation";
  EXPECT_NE(run.err.find("no installation in " + home.path()), std::string::npos) << run.err;
  MakeInstallation(home);
  run = RunInHome(home.path(), "reports");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("0 report(s) stored"), std::string::npos) << run.output;

  StoreTwoReports(home);
  run = RunInHome(home.path(), "reports");
  ASSERT_EQ(run.status, 0) << run.output;
  const auto report_line = run.output.find("\n1    ");
  const auto flat_line = run.output.find("\n2    ");
  ASSERT_NE(report_line, std::string::npos) << run.output;
  EXPECT_NE(run.output.find("REPORT.TXT", report_line), std::string::npos);
  EXPECT_NE(run.output.find("FLAT.TXT", flat_line), std::string::npos);
  EXPECT_NE(run.output.find("2 report(s) stored"), std::string::npos);

  // By number: the newest is the file report.
  run = RunInHome(home.path(), "report --show 1 --html '" + home.File("report.htm") + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string page = halcyra::platform::ReadFileBytes(home.File("report.htm"));
  EXPECT_TRUE(page.starts_with("<HEAD>\r\n<meta charset=\"windows-1252\">\r\n<BASE href='file://" +
                               home.path() + "/ErrorReport/'>\r\n<STYLE"))
      << page.substr(0, 200);
  EXPECT_NE(page.find("size=\"2\">REPORT.TXT</font>"), std::string::npos);
  EXPECT_TRUE(halcyra::platform::FileExists(home.File("ErrorReport/qvp-halog.gif")));

  // By token, in any case: the flat list, as text and to standard output.
  halcyra::errviewer::NotifIndex index(home.path() + "/ErrorReport/");
  std::string token = index.Entries()[1].File;
  token = token.substr(token.rfind('/') + 1, 36);
  token = halcyra::platform::AsciiLowerCase(token);
  run = RunInHome(home.path(),
                  "report --show " + token + " --text '" + home.File("errors.txt") + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(halcyra::platform::ReadFileBytes(home.File("errors.txt"))
                .find("\r\nFLAT.TXT\t2026-01-05\t9\t0\t000000123\tS1\tCLM-1\t0\tNM109\t"
                      "<b>Bad</b> & \"NPI\"\tNM1*82\r\n"),
            std::string::npos);
  // Standard output carries UTF-8 text, and says so.
  run = RunInHome(home.path(), "report --show 2");
  EXPECT_TRUE(run.out.starts_with("<HEAD>\r\n<meta charset=\"utf-8\">\r\n<BASE href=")) << run.out;
  EXPECT_NE(run.output.find("&lt;b&gt;Bad&lt;/b&gt; &amp; &quot;NPI&quot;"), std::string::npos)
      << run.output;
}

TEST(ReportCommands, UnknownReportsAndBadOptionsFail) {
  TempFolder home;
  StoreTwoReports(home);
  for (const char* arguments :
       {"report --show 3", "report --show 0", "report --show 99999999999", "report --show NOPE",
        "report --show 1 --html a.htm --text a.txt", "report", "report --show 1 --page --window",
        "report --show 1 --window --html a.htm", "reports --window --json"}) {
    const ProgramRun run = RunInHome(home.path(), arguments);
    EXPECT_NE(run.status, 0) << arguments << "\n" << run.output;
  }
  EXPECT_NE(RunInHome(home.path(), "report --show 3").output.find("there is no stored report 3"),
            std::string::npos);
}

// An index entry edited to name the folder's parent opens nothing outside the folder.
TEST(ReportCommands, AnEntryWithoutFileNameOpensNothing) {
  TempFolder home;
  StoreTwoReports(home);
  halcyra::errviewer::NotifIndex index(home.path() + "/ErrorReport/");
  index.Prepend({"EDITED.TXT", "2026-01-06", "2026-01-06 10:00:00", ".."});
  index.Save();
  const ProgramRun run = RunInHome(home.path(), "report --show 1");
  EXPECT_NE(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("the index lists report 1 without a file name"), std::string::npos)
      << run.output;
  EXPECT_EQ(RunInHome(home.path(), "report --show 2").status, 0);
}

// The viewer's page without a window; a window without a display is refused before
// anything is written, instead of Qt ending the program.
TEST(ReportCommands, PageAndWindowsOfTheViewer) {
  TempFolder home;
  StoreTwoReports(home);
  ProgramRun run = RunInHome(home.path(), "report --show 1 --page");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string page = home.path() + "/ErrorReport/ErrRep.htm";
  EXPECT_EQ(run.out, page + "\n");
  const std::string html = halcyra::platform::ReadFileBytes(page);
  EXPECT_TRUE(
      html.starts_with("<HEAD>\r\n<meta charset=\"windows-1252\">\r\n<STYLE type='text/css'>"))
      << html.substr(0, 80);
  EXPECT_NE(html.find("REPORT.TXT"), std::string::npos);
  std::filesystem::remove(page);

  const EnvChanges no_display = {{"DISPLAY", std::nullopt},
                                 {"WAYLAND_DISPLAY", std::nullopt},
                                 {"QT_QPA_PLATFORM", std::nullopt}};
  for (const char* arguments : {"reports --window", "report --show 1 --window"}) {
    run = RunProgram("--home '" + home.path() + "' " + arguments, {}, no_display);
    EXPECT_EQ(run.status, 1) << arguments;
    EXPECT_EQ(run.err, "halcyralink: --window needs a display, and DISPLAY is not set\n")
        << arguments;
    EXPECT_FALSE(halcyra::platform::FileExists(page)) << arguments;
  }
}

// A page whose text is plain ASCII but for a few letters: without a declared character
// set a browser guesses one, and may read the letters as another alphabet's.
TEST(ReportCommands, AWrittenPageShowsItsLettersAsWrittenInABrowser) {
  TempFolder home;
  TempFolder work;
  StoreFlatList(home, "NÚÑEZ owes €12");
  const ProgramRun run =
      RunInHome(home.path(), "report --show 1 --html '" + home.File("page.htm") + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string bytes = halcyra::platform::ReadFileBytes(home.File("page.htm"));
  EXPECT_NE(bytes.find("N\xDA\xD1"
                       "EZ owes \x80"
                       "12"),
            std::string::npos)
      << "single-byte text";

  const BrowserRun browser = DumpDom(work, home.File("page.htm"));
  ASSERT_EQ(browser.status, 0) << "is Chromium installed (scripts/setup)?\n" << browser.log;
  EXPECT_NE(browser.dom.find("NÚÑEZ owes €12"), std::string::npos) << browser.dom;
}

// Claims and reports name patients: what the installation creates for them is its
// owner's and its group's only, and a file that exists keeps the access it was given.
TEST(ReportCommands, PatientDataIsPrivateToTheInstallation) {
  umask(022);
  TempFolder home;
  ASSERT_EQ(chmod(home.path().c_str(), 0755), 0);
  // Root can give the installation a group of its own; others keep their own group.
  const bool own_group = geteuid() == 0 && chown(home.path().c_str(), -1, 4242) == 0;
  struct stat folder {};
  ASSERT_EQ(stat(home.path().c_str(), &folder), 0);
  const auto access = [](const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return std::pair{info.st_mode & 07777, info.st_gid};
  };
  const auto private_file = std::pair{halcyra::platform::kPrivateFileMode, folder.st_gid};
  const auto private_folder = std::pair{halcyra::platform::kPrivateFolderMode, folder.st_gid};

  ProgramRun run = RunInHome(
      home.path(), "create-database --claims 2 --database '" + home.File("claims.db") + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  StoreTwoReports(home);
  for (const std::string& arguments : {"report --show 1 --html '" + home.File("copy.htm") + "'",
                                       "report --show 2 --text '" + home.File("copy.txt") + "'",
                                       std::string("report --show 1 --page")}) {
    run = RunInHome(home.path(), arguments);
    ASSERT_EQ(run.status, 0) << arguments << "\n" << run.output;
  }
  const halcyra::errviewer::NotifIndex index(home.path() + "/ErrorReport/");
  for (const std::string& file :
       {home.File("claims.db"), home.File("copy.htm"), home.File("copy.txt"),
        home.File("ErrorReport/ErrRep.htm"), home.File("ErrorReport/NotifFiles.xml"),
        index.Entries()[0].File, index.Entries()[1].File})
    EXPECT_EQ(access(file), private_file) << file << (own_group ? " (group 4242)" : "");
  EXPECT_EQ(access(home.File("ErrorReport")), private_folder);

  // Replaced, a file keeps what an administrator gave it.
  for (const char* file : {"claims.db", "copy.htm"}) {
    ASSERT_EQ(chmod(home.File(file).c_str(), 0660), 0);
    ASSERT_EQ(chown(home.File(file).c_str(), -1, getegid()), 0);
  }
  run = RunInHome(home.path(), "create-database --replace --claims 2 --database '" +
                                   home.File("claims.db") + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  run = RunInHome(home.path(), "report --show 1 --html '" + home.File("copy.htm") + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  for (const char* file : {"claims.db", "copy.htm"})
    EXPECT_EQ(access(home.File(file)), std::pair(0660u, getegid())) << file;
}

}  // namespace
