// The report page as a real browser renders it: headless Chromium loads the page from
// the error report folder, with its images and style sheet, and must report nothing
// on its console; values that carry markup or script must arrive as text.
#include <gtest/gtest.h>

#include <regex>

#include "HeadlessBrowser.h"
#include "ReportFixtures.h"
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "errviewer/HtmlText.h"
#include "errviewer/ReportFolder.h"
#include "errviewer/mReportHtml.h"
#include "platform/FileIo.h"

namespace {

using namespace halcyra::errviewer;
using namespace halcyra::platform;

constexpr const char* kInjectedFlatList =
    "<Errors><Error FileName='&lt;script&gt;console.log(\"INJECTED-1\")&lt;/script&gt;' "
    "FileDate='A &amp; B' FileID='1' DocumentID='&quot;quoted&quot; &amp; &apos;single&apos;' "
    "IntCtrlNumber='1' GroupSenderID='S' ReferenceNumber='R' Name='N' "
    "ErrorMessage='&lt;img src=x onerror=console.log(\"INJECTED-2\")&gt;' ErrorData='D'/></Errors>";

std::string InjectedFileReport() {
  return FileReportXml(
      "<Errors/>" +
          InterchangeXml("<Item Claim='&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;&lt;script&gt;"
                         "console.log(\"INJECTED-3\")&lt;/script&gt;' Patient='O&apos;Brien &amp; "
                         "&quot;Sons&quot;'><Errors/></Item>"),
      "", " ReportTitle='&lt;script&gt;console.log(\"INJECTED-4\")&lt;/script&gt;'");
}

TEST(ReportInBrowser, PageRendersWithoutConsoleMessagesAndShowsValuesAsText) {
  TempFolder home;
  TempFolder work;
  ScopedEnv env("HALCYRA_HOME", home.path());
  EnsureErrorReportFolder();

  // Three reports on one page, as the list window shows several.
  const std::string html = mReportHtml::ReportHead() +
                           mReportHtml::RenderReport(FixturePath("rich-report.xml")) +
                           std::string(mReportHtml::kPageBreak) +
                           mReportHtml::RenderReport(ParseXml(kInjectedFlatList)) +
                           std::string(mReportHtml::kPageBreak) +
                           mReportHtml::RenderReport(ParseXml(InjectedFileReport()));
  const std::string page = ErrorReportFolder() + "ErrRep.htm";
  WriteFileBytes(page, PageFileBytes(html));

  // Every image the page names lies in the report folder.
  const std::regex image(R"re((?:src="|url\(file://)([^")]+)[")])re");
  int images = 0;
  for (std::sregex_iterator it(html.begin(), html.end(), image), end; it != end; ++it, ++images) {
    const std::string name = (*it)[1];
    const std::string path = name.front() == '/' ? name : ErrorReportFolder() + name;
    EXPECT_TRUE(FileExists(path)) << name;
  }
  EXPECT_GT(images, 20);

  const BrowserRun run = DumpDom(work, page);
  ASSERT_EQ(run.status, 0) << "is Chromium installed (scripts/setup)?\n" << run.log;
  ASSERT_NE(run.dom.find("Halcyra Health Group LLC"), std::string::npos) << run.dom;
  // Nothing on the console: no script ran, no resource was refused.
  EXPECT_EQ(run.log.find(":CONSOLE"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("Not allowed to load local resource"), std::string::npos);
  EXPECT_EQ(run.log.find("INJECTED"), std::string::npos);

  // The markup-like values are text nodes; the page has no script element at all.
  EXPECT_EQ(run.dom.find("<script"), std::string::npos);
  EXPECT_EQ(run.dom.find("<img src=\"x\""), std::string::npos);
  EXPECT_NE(run.dom.find("&lt;script&gt;console.log(\"INJECTED-1\")&lt;/script&gt;"),
            std::string::npos);
  EXPECT_NE(run.dom.find("&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;&lt;script&gt;"), std::string::npos);
  EXPECT_NE(run.dom.find("\"quoted\" &amp; 'single'"), std::string::npos);
  EXPECT_NE(run.dom.find("O'Brien &amp; \"Sons\""), std::string::npos);
  // Single-byte text reads back as the letters it was.
  EXPECT_NE(run.dom.find("NÚÑEZ, JOSÉ"), std::string::npos);
  // All three reports and the two page breaks arrived.
  EXPECT_EQ(CountOf(run.dom, "page-break-before:always"), 2);
  EXPECT_EQ(CountOf(run.dom, "qvp-halog.gif"), 2);
}

}  // namespace
