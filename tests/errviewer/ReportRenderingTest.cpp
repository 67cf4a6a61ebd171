#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ErrorOf.h"
#include "ReportFixtures.h"
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "errviewer/FileReportLayout.h"
#include "errviewer/mReportHtml.h"
#include "platform/FileIo.h"

using halcyra::errviewer::mReportHtml::GetFileReport;
using halcyra::errviewer::mReportHtml::RenderReport;
using halcyra::errviewer::mReportHtml::ReportHead;

namespace {

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  return text.replace(text.find(from), from.size(), to);
}

std::string Render(const std::string& xml) {
  return RenderReport(ParseXml(xml));
}

// The golden page was reviewed in a browser and cell by cell against the layout;
// HALCYRA_UPDATE_GOLDEN=1 rewrites it after an intended change.
TEST(ReportRendering, RichFileReportMatchesTheReviewedPage) {
  ScopedEnv home("HALCYRA_HOME", "/opt/halcyra");
  const std::string page = ReportHead() + RenderReport(FixturePath("rich-report.xml"));
  const std::string path = std::string(HALCYRA_ERRVIEWER_GOLDEN_DIR) + "/rich-report.htm";
  if (const char* update = std::getenv("HALCYRA_UPDATE_GOLDEN"); update && *update == '1') {
    halcyra::platform::WriteFileBytes(path, page);
    GTEST_SKIP() << "golden page rewritten: " << path;
  }
  EXPECT_EQ(page, halcyra::platform::ReadFileBytes(path));
}

TEST(ReportRendering, HeadIsTheStyleSheetLineByLine) {
  ScopedEnv home("HALCYRA_HOME", "/srv/my practice");
  const std::string head = ReportHead();
  EXPECT_EQ(head.rfind("<HEAD>\r\n<STYLE type='text/css'>\r\n"
                       "\t.Text1 {font-family='verdana'; font-size='7.5pt'}\r\n"
                       "\t.IntTitle {\r\n"
                       "\t\tborder-left-width: 1px;\r\n",
                       0),
            0u)
      << head;
  // The background is the rule's last declaration, without a semicolon; the folder
  // is a file address even with a blank in it.
  EXPECT_NE(head.find("\t\tfont-size='7.5pt';\r\n"
                      "\t\tbackground-image:url(file:///srv/my%20practice/ErrorReport/"
                      "qvp_l4.gif)\r\n\t}\r\n\t.ErrorText {\r\n"),
            std::string::npos)
      << head;
  EXPECT_NE(head.find("\t\tvertical-align='top'\r\n\t}\r\n\t.ItemDetailTitle {\r\n"
                      "\t\tfont-family='verdana';\r\n"),
            std::string::npos);
  EXPECT_TRUE(head.ends_with("qvp_l.gif)\r\n\t}\r\n</STYLE>\r\n</HEAD>\r\n")) << head;
  EXPECT_EQ(CountOf(head, "border-left-width: 1px;"), 8);  // six titles, ErrorText, RowText
}

TEST(ReportRendering, FileReportWithoutInterchangeShowsBannerSummaryAndFileErrors) {
  const std::string html =
      Render(FileReportXml("<Errors>" + ErrorXml("ISA01", "0") + "</Errors>",
                           "<FileSummaryInfo Claims='3' TotalClaims='30.00' Rejected='1' "
                           "TotalRejected='10.00' Accepted='2' TotalAccepted='20.00'/>"));
  EXPECT_NE(html.find("Acknowledgement Report for HIPAA Validations &amp; Payer Business Rules"),
            std::string::npos);
  EXPECT_NE(html.find("<img src=\"filesummaryinfo.jpg\">"), std::string::npos);
  EXPECT_NE(html.find(">Claims Rcvd<"), std::string::npos);
  EXPECT_NE(html.find(">30.00<"), std::string::npos);
  EXPECT_NE(html.find("&nbsp;ISA01&nbsp;"), std::string::npos);
  EXPECT_NE(html.find(">Reference</b>"), std::string::npos);
  EXPECT_EQ(html.find("qvp_interchangeinfo.gif"), std::string::npos);
  // No summary when the report has none; no error table when the errors are empty.
  const std::string bare = Render(FileReportXml("<Errors/>"));
  EXPECT_EQ(bare.find("filesummaryinfo.jpg"), std::string::npos);
  EXPECT_EQ(bare.find("qvp_error.gif"), std::string::npos);
  EXPECT_NE(bare.find(">File ID:</b></font></td><td width=\"4\"></td><td width=\"83\"><font "
                      "face=\"Arial\" size=\"2\">17</font>"),
            std::string::npos)
      << bare;
}

TEST(ReportRendering, ReportTitleReplacesTheSecondBannerLine) {
  const std::string html = Render(FileReportXml("<Errors/>", "", " ReportTitle='Payer Report'"));
  EXPECT_NE(html.find("size=\"2\">Payer Report</font>"), std::string::npos);
  EXPECT_EQ(html.find("Acknowledgement Report"), std::string::npos);
}

TEST(ReportRendering, AcknowledgementRequestedShowsYesOrNo) {
  const struct {
    const char* ack;
    const char* shown;
  } cases[] = {{"0", "No"}, {"1", "Yes"}, {"Y", "Yes"}, {"", "Yes"}};
  for (const auto& c : cases) {
    const std::string html = Render(FileReportXml("<Errors/>" + InterchangeXml("", c.ack)));
    EXPECT_NE(
        html.find("<td class=\"RowText\" height=\"13\" align=\"center\">" + std::string(c.shown) +
                  "</td><td class=\"RowText\" height=\"13\" "
                  "align=\"center\">T</td>"),
        std::string::npos)
        << c.ack;
  }
}

TEST(ReportRendering, ItemRowsFollowItsDetailsAndErrors) {
  const std::string details = "<ItemDetails Line='1' Code='99213'><Errors/></ItemDetails>";
  const struct {
    const char* what;
    std::string item_body;
    bool empty_row;
    bool error_row;
    bool details_table;
  } cases[] = {
      {"no details, no errors", "<Errors/>", true, false, false},
      {"only information codes", "<Errors>" + ErrorXml("CLM", "1") + "</Errors>", true, false,
       false},
      {"an error without a code does not count", "<Errors>" + ErrorXml("CLM", "") + "</Errors>",
       true, false, false},
      {"a rejecting error",
       "<Errors>" + ErrorXml("NM109", "0") + ErrorXml("CLM", "1") + "</Errors>", false, true,
       false},
      {"details without errors", "<Errors/>" + details, false, false, true},
      {"details and errors", "<Errors>" + ErrorXml("NM109", "2") + "</Errors>" + details, false,
       true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string html =
        Render(FileReportXml("<Errors/>" + InterchangeXml("<Item Claim_Number='C1' Amount='5'>" +
                                                          c.item_body + "</Item>")));
    EXPECT_NE(html.find("<td class=\"ItemTitle\" height=\"12\"><b>&nbsp;Claim Number</b></td>"
                        "<td class=\"ItemTitle\" height=\"12\"><b>Amount</b></td>"),
              std::string::npos);
    EXPECT_NE(html.find("<td class=\"RowText\" width=\"98\" height=\"11\">&nbsp;C1</td>"
                        "<td class=\"RowText\" width=\"98\" height=\"11\">5</td>"),
              std::string::npos);
    EXPECT_EQ(html.find("<tr><td colspan=\"2\">&nbsp;</td></tr>") != std::string::npos,
              c.empty_row);
    EXPECT_EQ(html.find("<td class=\"ErrorText\" colspan=\"2\">") != std::string::npos,
              c.error_row);
    EXPECT_EQ(html.find("ItemDetailTitle") != std::string::npos, c.details_table);
    if (c.error_row) {
      // Every error of the item is listed, information codes too, without Reference.
      EXPECT_EQ(CountOf(html, "&nbsp;CLM&nbsp;"), CountOf(c.item_body, "'CLM'"));
      EXPECT_EQ(html.find(">Reference</b>"), std::string::npos);
    }
    if (c.details_table) {
      const bool thin = c.error_row;
      EXPECT_NE(html.find(thin ? "border-bottom: 0.5px" : "border-bottom: 1px"), std::string::npos);
      // A line break follows the details only when no error table does.
      EXPECT_EQ(html.find("</table>\r\n<br>\r\n</td></tr>") != std::string::npos, !thin);
    }
  }
}

TEST(ReportRendering, ItemDetailErrorsGetTheShortTable) {
  const std::string html = Render(FileReportXml(
      "<Errors/>" +
      InterchangeXml("<Item C='1'><Errors/><ItemDetails A='1' B_C='2' D='3'><Errors><Error "
                     "Name='SV101' ErrorType='Payer' ErrorMessage='Not covered'/></Errors>"
                     "</ItemDetails></Item>")));
  EXPECT_NE(html.find("<td class=\"ItemDetailTitle\" height=\"12\"><b>&nbsp;A</b></td><td "
                      "class=\"ItemDetailTitle\" height=\"12\"><b>B C</b></td>"),
            std::string::npos);
  EXPECT_NE(html.find("<tr><td class=\"ErrorText\" colspan=\"3\"><table border=\"0\">"),
            std::string::npos);
  EXPECT_NE(html.find("&nbsp;Not covered&nbsp;</td></tr>"), std::string::npos);
  EXPECT_EQ(html.find(">Data</b>"), std::string::npos);
}

TEST(ReportRendering, AttributeNamesShowUnderscoresAsBlanks) {
  const std::string html = Render(FileReportXml(
      "<Errors/>" + InterchangeXml("", "1", "Transaction_Set_Control='0001' Claims='2'")));
  EXPECT_NE(html.find("<td class=\"TranTitle\" height=\"12\"><b>&nbsp;Transaction Set "
                      "Control</b></td><td class=\"TranTitle\" height=\"12\"><b>&nbsp;Claims</b>"),
            std::string::npos);
  EXPECT_NE(html.find("<td class=\"RowText\" height=\"11\" align=\"center\">0001</td>"),
            std::string::npos);
  EXPECT_NE(html.find("<b><img src=\"qvp_l1.gif\" width=\"1\" height=\"12\">Payer Name</b>"),
            std::string::npos);
}

TEST(ReportRendering, ErrorDataWraps) {
  using halcyra::errviewer::WrapErrorData;
  const struct {
    std::string value;
    std::string shown;
  } cases[] = {
      {"NM1*82*1*REYES", "NM1*82*1*REYES"},
      {std::string(30, 'A'), std::string(30, 'A')},
      // 40 characters, one word with separators: a blank after every "*".
      {"NM1*82*1*REYES*DANIEL****XX*15886677211",
       "NM1* 82* 1* REYES* DANIEL* * * * XX* 15886677211 "},
      // 40 characters without "*": unchanged apart from the trailing blank.
      {std::string(40, 'B'), std::string(40, 'B') + " "},
      // Only words over 30 characters are spread; single blanks are kept as they were.
      {"SE*41*0001 counted  REF*G1*AUTHORIZATION-NUMBER-LONG-X",
       "SE*41*0001 counted  REF* G1* AUTHORIZATION-NUMBER-LONG-X "},
      // Characters, not bytes, decide: 30 accented letters stay as they are.
      {"É*ÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉ", "É*ÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉ"},
  };
  for (const auto& c : cases) EXPECT_EQ(WrapErrorData(c.value), c.shown) << c.value;
}

TEST(ReportRendering, FlatListShowsOneRowPerError) {
  const std::string html = Render(
      "<ErrorFile><Error FileName='' FileDate='2026-01-05' FileID='0042' DocumentID='7' "
      "IntCtrlNumber='000000123' GroupSenderID='S1' ReferenceNumber='' Name='NM109' "
      "ErrorMessage='Bad NPI' ErrorData='NM1*82'/>"
      "<Error FileName='x' FileDate='y' FileID='5' DocumentID='7' IntCtrlNumber='1' "
      "GroupSenderID='S1' ReferenceNumber='CLM-2' ErrorCode='1' Name='CLM' ErrorMessage='ok' "
      "ErrorData=''/></ErrorFile>");
  EXPECT_NE(html.find("<b>File Name: , Date: 2026-01-05</b>"), std::string::npos) << html;
  EXPECT_NE(html.find("<td bgcolor=\"lightsteelblue\"><font face=\"Verdana\" size=\"1\">Int. "
                      "Control Number</font></td>"),
            std::string::npos);
  EXPECT_NE(html.find("<tr><td valign=\"top\"><font face=\"Verdana\" size=\"1\">42</font></td>"),
            std::string::npos);
  EXPECT_EQ(CountOf(html, "<td valign=\"top\">"), 18);
  // Empty values (and the absent ErrorCode) show as non-breaking spaces.
  EXPECT_EQ(CountOf(html, "size=\"1\">&nbsp;</font>"), 3);
  EXPECT_TRUE(html.starts_with("<table width=\"757\" border=\"0\">"));
  EXPECT_TRUE(html.ends_with("</table></td></tr>\r\n</table><br>\r\n"));
}

TEST(ReportRendering, EmptyFlatListShowsTheHeadingsOnly) {
  const std::string html = Render("<ErrorFile/>");
  EXPECT_NE(html.find("<b>File Name: , Date: </b>"), std::string::npos);
  EXPECT_NE(html.find(">Error Data</font>"), std::string::npos);
  EXPECT_EQ(html.find("valign=\"top\""), std::string::npos);
}

TEST(ReportRendering, ValuesFromTheClearinghouseStayText) {
  const std::string evil = "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; O&#39;Brien";
  const std::string flat = Render(
      "<Errors><Error FileName='&lt;script&gt;alert(\"x\")&lt;/script&gt; &amp; O&apos;Brien' "
      "FileDate='d' FileID='1' DocumentID='&lt;b&gt;' IntCtrlNumber='1' GroupSenderID='1' "
      "ReferenceNumber='1' Name='n' ErrorMessage='&lt;img src=x onerror=alert(1)&gt;' "
      "ErrorData='d'/></Errors>");
  EXPECT_NE(flat.find("File Name: " + evil), std::string::npos) << flat;
  EXPECT_NE(flat.find("&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
  EXPECT_EQ(flat.find("<script"), std::string::npos);
  EXPECT_EQ(flat.find("<img src=x"), std::string::npos);

  const std::string report = Render(FileReportXml(
      "<Errors/>" + InterchangeXml("<Item Evil_Value='&lt;/td&gt;&lt;script&gt;x()&lt;/"
                                   "script&gt;'><Errors/></Item>"),
      "", " ReportTitle='&lt;script&gt;t()&lt;/script&gt;'"));
  EXPECT_EQ(report.find("<script"), std::string::npos) << report;
  EXPECT_EQ(report.find("</td><script"), std::string::npos);
  EXPECT_NE(report.find("&lt;/td&gt;&lt;script&gt;x()"), std::string::npos);
}

TEST(ReportRendering, MissingOrWrongValuesFailWithTheStep) {
  using halcyra::platform::kObjectNotSet;
  using halcyra::platform::kOverflow;
  using halcyra::platform::kTypeMismatch;
  const struct {
    const char* what;
    std::string xml;
    std::int32_t number;
    std::string description_start;
  } cases[] = {
      {"no FileInfo", "<FileReport/>", kObjectNotSet, "GetFileReport: "},
      {"FileID not a number", Replaced(FileReportXml("<Errors/>"), "FileID='17'", "FileID='1x'"),
       kTypeMismatch, "GetFileReport: Type mismatch"},
      {"group without TransactionCount",
       Replaced(FileReportXml("<Errors/>" + InterchangeXml("")), " TransactionCount='1'", ""),
       kObjectNotSet, "GetFileReport: Object variable or With block variable not set"},
      {"interchange without Errors",
       FileReportXml("<Errors/><Interchange SenderIDQualifier='ZZ' SenderID='S' "
                     "ReceiverIDQualifier='ZZ' ReceiverID='R' ControlNumber='1' IntDate='1' "
                     "IntTime='1' AckRequested='1' UsageIndicator='P'/>"),
       kObjectNotSet, "GetFileReport: "},
      {"flat list error without Name",
       "<E><Error FileName='' FileDate='' FileID='1' DocumentID='' IntCtrlNumber='' "
       "GroupSenderID='' ReferenceNumber='' ErrorMessage='' ErrorData=''/></E>",
       kObjectNotSet, "Object variable"},
      {"FileID with two signs", Replaced(FileReportXml("<Errors/>"), "FileID='17'", "FileID='+-5'"),
       kTypeMismatch, "GetFileReport: Type mismatch"},
      {"ErrorCount beyond 32 bits",
       Replaced(FileReportXml("<Errors/>"), "ErrorCount='1'", "ErrorCount='99999999999'"),
       kOverflow, "GetFileReport: Overflow"},
      {"flat list FileID not a number",
       "<E><Error FileName='' FileDate='' FileID='' DocumentID='' IntCtrlNumber='' "
       "GroupSenderID='' ReferenceNumber='' Name='' ErrorMessage='' ErrorData=''/></E>",
       kTypeMismatch, "Type mismatch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto error = ErrorOf([&] { Render(c.xml); });
    EXPECT_EQ(error.number(), c.number);
    EXPECT_EQ(error.source(), "QvlClteErrViewer");
    EXPECT_TRUE(error.description().starts_with(c.description_start)) << error.description();
    const bool file_report = c.description_start.starts_with("GetFileReport");
    EXPECT_EQ(error.description().find(", line: ") != std::string::npos, file_report)
        << error.description();
  }
}

TEST(ReportRendering, SourcesThatDoNotLoadGiveNothing) {
  TempFolder folder;
  halcyra::platform::WriteFileBytes(folder.File("broken.xml"), "<FileReport><FileInfo>");
  EXPECT_EQ(RenderReport(folder.File("broken.xml")), "");
  EXPECT_EQ(RenderReport(folder.File("missing.xml")), "");
  EXPECT_EQ(RenderReport(pugi::xml_node()), "");
}

TEST(ReportRendering, ElementDocumentAndFileGiveTheSamePage) {
  pugi::xml_document document;
  ASSERT_TRUE(document.load_file(FixturePath("rich-report.xml").c_str()));
  const std::string from_file = RenderReport(FixturePath("rich-report.xml"));
  EXPECT_EQ(RenderReport(document), from_file);
  EXPECT_EQ(RenderReport(document.document_element()), from_file);
  // GetFileReport of the FileInfo in place shows the same page.
  EXPECT_EQ(GetFileReport(document.document_element().child("FileInfo")), from_file);
}

TEST(ReportRendering, WindowsCodePageReportsLoad) {
  TempFolder folder;
  halcyra::platform::WriteFileBytes(
      folder.File("old.xml"),
      "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<ErrorFile><Error "
      "FileName='N\xDA\xD1"
      "EZ.TXT' FileDate='d' FileID='1' DocumentID='' "
      "IntCtrlNumber='' GroupSenderID='' ReferenceNumber='' Name='' "
      "ErrorMessage='' ErrorData=''/></ErrorFile>");
  EXPECT_NE(RenderReport(folder.File("old.xml")).find("File Name: NÚÑEZ.TXT,"), std::string::npos);
}

}  // namespace
