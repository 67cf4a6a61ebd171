// The list and report windows over reports stored by the viewer, on the offscreen
// platform: what the user sees, checks and presses, the page they write, the page as
// printed to PDF, and CErrViewer's operations that show them.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QHeaderView>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextTable>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include "InstallationHome.h"
#include "ModalWindows.h"
#include "NotificationEnvelopes.h"
#include "connector/envelope/QvlEnvelope.h"
#include "errviewer/CErrViewer.h"
#include "errviewer/HtmlText.h"
#include "errviewer/NotifIndex.h"
#include "errviewer/ReportPage.h"
#include "errviewer/mReportHtml.h"
#include "errviewer/windows/FrmErrList.h"
#include "errviewer/windows/FrmReport.h"
#include "gui/Twips.h"
#include "platform/AutomationError.h"
#include "platform/FileIo.h"

using halcyra::connector::envelope::QvlEnvelope;
using halcyra::errviewer::CErrViewer;
using halcyra::errviewer::windows::FrmErrList;
using halcyra::errviewer::windows::FrmReport;
using halcyra::gui::Px;
namespace mReportHtml = halcyra::errviewer::mReportHtml;
namespace fs = std::filesystem;

namespace {

// Stores a report as the connector does: the rich file report under another file
// name, or a flat error list of two errors.
void StoreReport(const std::string& file_name, bool file_report) {
  // Each call uses a fresh CErrViewer; the report lands in the report folder of the installation
  // home that init creates for the running test, where NotifIndex reads it back.
  CErrViewer().SaveErrorFile(*NotificationEnvelope(file_name, file_report), "");
}

// Three stored reports; the list shows them newest first: THIRD, SECOND, FIRST.
void StoreThreeReports() {
  // Stored oldest first, so the newest-first list reverses this order; the flat list sits between
  // the two file reports, which puts a break on each side of it when all three are shown.
  StoreReport("FIRST-REPORT.TXT", true);
  StoreReport("SECOND-LIST.TXT", false);
  StoreReport("THIRD-REPORT.TXT", true);
}

// Each search restarts one character past the last hit, so overlapping hits count: "aaa" holds
// "aa" twice.
int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The policy is a set of flags, so the AlwaysBefore bit is tested alone; blocks that only break
// after are not counted.
int PageBreakBlocks(const QTextDocument& document) {
  int breaks = 0;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    if (block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) ++breaks;
  return breaks;
}

// Collects the command's standard output in 4096-byte reads until fread returns 0; if the pipe
// cannot be opened the result is empty, and the exit status is dropped.
std::string Run(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  pclose(pipe);
  return output;
}

// "Pages:" is six characters long and stoi skips the blanks after it, so "Pages:      3" gives 3;
// without pdfinfo or that line the result is -1.
int PdfPages(const std::string& pdf) {
  const std::string info = Run("pdfinfo '" + pdf + "' 2>/dev/null");
  const auto at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

// The same number for -f and -l extracts that single page; "-" sends the text to standard output,
// and -layout keeps the columns in place.
std::string PdfPageText(const std::string& pdf, int page) {
  const std::string n = std::to_string(page);
  return Run("pdftotext -layout -f " + n + " -l " + n + " '" + pdf + "' - 2>/dev/null");
}

// Skipping form feeds as well matters because pdftotext ends pages with one; with no newline after
// the text, the length passed to substr overflows and the rest of the text is kept. "\f  Heading
// \nrest" gives "Heading".
std::string FirstLine(const std::string& text) {
  std::size_t start = text.find_first_not_of(" \t\r\n\f");
  if (start == std::string::npos) return {};
  std::string line = text.substr(start, text.find('\n', start) - start);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
  return line;
}

// The viewer's page of the fixture file report, written without a window.
std::string RichReportPage() {
  // ViewErrorFile with false returns the path of the page it wrote, not its text, so callers get a
  // file name.
  pugi::xml_document report;
  if (!report.load_file(FixturePath("rich-report.xml").c_str()))
    throw std::runtime_error("cannot read rich-report.xml");
  return CErrViewer().ViewErrorFile(report, false);
}

// The head every report page starts with: the style sheet, the character set declared.
std::string DeclaredHead() {
  // These are the bytes the page file begins with, so tests compare file contents against them
  // with starts_with or equality.
  return halcyra::errviewer::PageFileBytes(mReportHtml::ReportHead());
}

// The window is never shown; it only loads the page and prints it to the PDF file, which is
// overwritten on each call, on Letter paper unless another size is given.
void PrintToPdf(const std::string& page, const std::string& pdf,
                QPageSize::PageSizeId paper = QPageSize::Letter) {
  FrmReport report;
  report.ViewReport(QString::fromStdString(page));
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setPageSize(QPageSize(paper));
  printer.setOutputFileName(QString::fromStdString(pdf));
  report.PrintPage(printer);
}

// A word of a PDF page and its right edge, as pdftotext places them.
struct PdfWord {
  // The word as pdftotext writes it inside its word tag.
  std::string text;
  // The word's xMax, in the same points as the page width.
  double right;
};

// The page's width and its words, in points.
std::pair<double, std::vector<PdfWord>> PdfPageWords(const std::string& pdf, int page) {
  const std::string n = std::to_string(page);
  const std::string html =
      Run("pdftotext -bbox -f " + n + " -l " + n + " '" + pdf + "' - 2>/dev/null");
  double width = 0;
  const QRegularExpression page_tag("<page width=\"([0-9.]+)\"");
  if (auto match = page_tag.match(QString::fromStdString(html)); match.hasMatch())
    width = match.captured(1).toDouble();
  std::vector<PdfWord> words;
  const QRegularExpression word(
      "<word xMin=\"[0-9.]+\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\" "
      "yMax=\"[0-9.]+\">([^<]*)</word>");
  for (auto it = word.globalMatch(QString::fromStdString(html)); it.hasNext();) {
    const auto match = it.next();
    words.push_back({match.captured(2).toStdString(), match.captured(1).toDouble()});
  }
  return {width, words};
}

// Keeps the PDF and its pages as pictures in HALCYRA_PRINT_OUTPUT, when set, to look at.
void KeepPrintOutput(const std::string& pdf, const std::string& name) {
  const char* keep = std::getenv("HALCYRA_PRINT_OUTPUT");
  if (!keep || !*keep) return;
  fs::create_directories(keep);
  fs::copy(pdf, fs::path(keep) / (name + ".pdf"), fs::copy_options::overwrite_existing);
  std::system(("pdftoppm -r 60 -png '" + pdf + "' '" + keep + "/" + name + "'").c_str());
}

}  // namespace

// Each test slot runs against its own InstallationHome, made in init and dropped in cleanup, so
// stored reports, the index and the page never carry over from one test to the next.
class ReportWindowsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<InstallationHome> home_;

  // Ends in a slash so that file names can be appended directly.
  std::string ReportFolder() const { return home_->path() + "/ErrorReport/"; }
  // The single page file the viewer writes; every view overwrites it, and the tests compare
  // returned paths against it.
  std::string Page() const { return ReportFolder() + "ErrRep.htm"; }

 private slots:
  void init() { home_ = std::make_unique<InstallationHome>(); }
  void cleanup() { home_.reset(); }

  // The list window's fixed frame, title, columns and one row per stored report, with the rows in
  // index order.
  void listShowsTheStoredReportsNewestFirst() {
    StoreThreeReports();
    FrmErrList list;
    QCOMPARE(list.windowTitle(), QString("Submitted Files Reports"));
    // The size is given in twips and converted by Px; equal minimum and maximum sizes mean the
    // window cannot be resized.
    QCOMPARE(list.size(), QSize(Px(6765), Px(3570)));
    QCOMPARE(list.minimumSize(), list.maximumSize());
    QVERIFY(!list.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!list.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!list.windowIcon().isNull());
    QVERIFY(!list.SelectAllFlag());
    QVERIFY(list.btnViewReport()->isDefault());
    QCOMPARE(list.btnSelectAll()->text(), QString("&Select All"));
    QCOMPARE(list.btnClose()->text(), QString("&Close"));

    QTreeWidget* rows = list.lvReports();
    QCOMPARE(rows->headerItem()->text(0), QString("File Name"));
    QCOMPARE(rows->headerItem()->text(1), QString("Date"));
    QCOMPARE(rows->headerItem()->text(2), QString("Error Notification Date"));
    // Every column gets the same width, 2245 twips less 120.
    for (int column = 0; column < 3; ++column) QCOMPARE(rows->columnWidth(column), Px(2245 - 120));
    QCOMPARE(rows->topLevelItemCount(), 3);
    // The index lists its entries newest first, the same order as the rows, so entry i belongs to
    // row i.
    const auto entries = halcyra::errviewer::NotifIndex(ReportFolder()).Entries();
    const char* names[] = {"THIRD-REPORT.TXT", "SECOND-LIST.TXT", "FIRST-REPORT.TXT"};
    for (int row = 0; row < 3; ++row) {
      QTreeWidgetItem* item = rows->topLevelItem(row);
      QCOMPARE(item->text(0), QString(names[row]));
      // The Date column shows the same stamp on every row, while the notification date in column 2
      // must match the index entry for that row.
      QCOMPARE(item->text(1), QString("2026-01-05 14:03:00"));
      QCOMPARE(item->text(2), QString::fromStdString(entries[std::size_t(row)].Date));
      QCOMPARE(item->checkState(0), Qt::Unchecked);
      // The item keeps the path of its stored report under this role, which is what viewing later
      // reads.
      QCOMPARE(item->data(0, FrmErrList::kStoredReportRole).toString(),
               QString::fromStdString(entries[std::size_t(row)].File));
    }
  }

  // Three ways the index can fail: no file at all, XML cut off mid-tag, and a well-formed file
  // whose root element is not NotifFiles.
  void unreadableIndexShowsAnEmptyList_data() {
    QTest::addColumn<QByteArray>("index");
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("cut short") << QByteArray("<NotifFiles><Notif RefFileName='A'");
    QTest::newRow("another root") << QByteArray("<Other><Notif RefFileName='A'/></Other>");
  }
  void unreadableIndexShowsAnEmptyList() {
    QFETCH(QByteArray, index);
    // An empty value stands for the missing case, so no index file is written and the folder may
    // not exist.
    if (!index.isEmpty()) {
      fs::create_directories(ReportFolder());
      halcyra::platform::WriteFileBytes(ReportFolder() + "NotifFiles.xml", index.toStdString());
    }
    FrmErrList list;
    QCOMPARE(list.lvReports()->topLevelItemCount(), 0);
    // Viewing then shows a page with the head only.
    const std::string page = list.WriteCheckedPage();
    QCOMPARE(halcyra::platform::ReadFileBytes(page), DeclaredHead());
  }

  // Esc flips the Select All state, checking or clearing every row and relabelling the button to
  // match.
  void escapeChecksEveryRowAndAgainClearsThem() {
    StoreThreeReports();
    FrmErrList list;
    list.show();
    list.lvReports()->setFocus();
    QTreeWidget* rows = list.lvReports();
    // One row is checked beforehand, yet the first Esc checks all of them: the toggle follows the
    // Select All flag, not the current checks.
    rows->topLevelItem(1)->setCheckState(0, Qt::Checked);
    // Three presses alternate the state: checked, cleared, checked again.
    for (bool checked : {true, false, true}) {
      QTest::keyClick(&list, Qt::Key_Escape);
      QVERIFY(list.isVisible());  // Esc does not close this window
      QCOMPARE(list.SelectAllFlag(), checked);
      QCOMPARE(list.btnSelectAll()->text(), QString(checked ? "&Unselect All" : "&Select All"));
      for (int row = 0; row < rows->topLevelItemCount(); ++row)
        QCOMPARE(rows->topLevelItem(row)->checkState(0), checked ? Qt::Checked : Qt::Unchecked);
    }
    // Close hides the window, where Esc does not.
    QTest::mouseClick(list.btnClose(), Qt::LeftButton);
    QVERIFY(!list.isVisible());
  }

  // Three rows checked and Enter: one page, the head once, the reports in list order,
  // two page breaks, shown in the report window, which Exit hides.
  void enterShowsTheCheckedReportsOnOnePage() {
    // Three rows checked and Enter pressed: one page, the head once, the reports in list order,
    // two page breaks, shown in the report window, which Exit hides.
    StoreThreeReports();
    FrmErrList list;
    list.show();
    // The flag starts false, so a single Esc checks all three rows.
    QTest::keyClick(&list, Qt::Key_Escape);
    // Return has to reach the tree, which is what views the checked rows.
    list.lvReports()->setFocus();

    bool shown = false;
    // Registered before the Return press, because the report window opens from that press and the
    // checks run while it is showing.
    OnNextModal<FrmReport>([&](FrmReport& report) {
      shown = true;
      QCOMPARE(report.windowTitle(), QString("Submitted File Report"));
      // The browser loads the written page file itself, so relative names in the page resolve
      // against the report folder.
      QCOMPARE(report.Browser()->source(), QUrl::fromLocalFile(QString::fromStdString(Page())));
      const QString text = report.Browser()->toPlainText();
      QVERIFY(text.indexOf("THIRD-REPORT.TXT") < text.indexOf("SECOND-LIST.TXT"));
      QVERIFY(text.indexOf("SECOND-LIST.TXT") < text.indexOf("FIRST-REPORT.TXT"));
      QCOMPARE(PageBreakBlocks(*report.Browser()->document()), 2);
      QTest::mouseClick(report.btnExit(), Qt::LeftButton);
    });
    QTest::keyClick(list.lvReports(), Qt::Key_Return);
    QVERIFY(shown);
    // Closing the report returns to the list, which stays open.
    QVERIFY(list.isVisible());

    const std::string page = halcyra::platform::ReadFileBytes(Page());
    QVERIFY(page.starts_with(DeclaredHead()));
    // The head is written once, however many reports follow.
    QCOMPARE(Occurrences(page, "<HEAD>"), 1);
    QCOMPARE(Occurrences(page, std::string(mReportHtml::kPageBreak)), 2);
    // One title per report kind: one for the flat list and two for the file reports.
    QCOMPARE(Occurrences(page, "Errors Report for HIPAA Validations"), 1);
    QCOMPARE(Occurrences(page, "Acknowledgement Report for HIPAA Validations"), 2);
    // The break sits between the reports, never before the first.
    QVERIFY(page.find(mReportHtml::kPageBreak) > page.find("THIRD-REPORT.TXT"));
  }

  // A stored report that went missing or broke adds nothing, not even a break.
  void missingStoredReportAddsNothing() {
    // A stored report that is missing, or that cannot be parsed, adds nothing to the page, not
    // even a break.
    StoreThreeReports();
    const auto entries = halcyra::errviewer::NotifIndex(ReportFolder()).Entries();
    // Entry 1 is SECOND-LIST because the index is newest first.
    fs::remove(entries[1].File);                                        // SECOND-LIST
    // This file no longer parses as XML.
    halcyra::platform::WriteFileBytes(entries[2].File, "<FileReport");  // FIRST-REPORT
    FrmErrList list;
    // Select All checks every row, including the two damaged ones.
    QTest::mouseClick(list.btnSelectAll(), Qt::LeftButton);
    const std::string page = halcyra::platform::ReadFileBytes(list.WriteCheckedPage());
    // With THIRD the only report left, there is nothing to separate, so no break is written.
    QCOMPARE(Occurrences(page, std::string(mReportHtml::kPageBreak)), 0);
    QCOMPARE(Occurrences(page, "THIRD-REPORT.TXT"), 1);
    QCOMPARE(Occurrences(page, "SECOND-LIST.TXT"), 0);

    // One that loads but cannot be rendered says so in its place.
    pugi::xml_document broken;
    // THIRD's report is loaded, stripped of its FileID and saved over FIRST's file, so FIRST now
    // parses but cannot be rendered.
    QVERIFY(broken.load_file(entries[0].File.c_str()));
    broken.document_element().child("FileInfo").remove_attribute("FileID");
    QVERIFY(broken.save_file(entries[2].File.c_str()));
    const std::string with_broken = halcyra::platform::ReadFileBytes(list.WriteCheckedPage());
    // The error text takes FIRST's place, so one break now separates it from THIRD.
    QCOMPARE(Occurrences(with_broken, std::string(mReportHtml::kPageBreak)), 1);
    QCOMPARE(Occurrences(with_broken, "This report cannot be shown: "), 1);
  }

  // The report window's size, colours and buttons, and how its browser follows the window's size.
  void reportWindowLayout() {
    // Returns the path of a page holding the head followed by this body.
    const std::string page = halcyra::errviewer::WriteReportPage("<p>page</p>");
    FrmReport report;
    report.ViewReport(QString::fromStdString(page));
    report.show();
    QCOMPARE(report.size(), QSize(Px(10590), Px(5520)));
    QCOMPARE(report.palette().color(QPalette::Window), QColor(236, 236, 236));
    QCOMPARE(report.btnPrint()->text(), QString("&Print"));
    QCOMPARE(report.btnExit()->text(), QString("&Exit"));
    QVERIFY(!report.btnPrint()->icon().isNull());
    QVERIFY(!report.btnExit()->icon().isNull());
    QCOMPARE(report.btnPrint()->x(), Px(240));
    // QRect::right is inclusive, hence the +1 before the 100-twip gap between the buttons.
    QCOMPARE(report.btnExit()->x(), report.btnPrint()->geometry().right() + 1 + Px(100));
    QCOMPARE(report.Browser()->toPlainText(), QString("page"));
    // The browser always starts 720 twips down and spans the full width; at a height of 30,
    // shorter than that strip, the expected height is the absolute difference rather than a
    // negative one.
    for (QSize size : {QSize(900, 600), QSize(300, 200), QSize(200, 30)}) {
      report.resize(size);
      QCOMPARE(report.Browser()->geometry(),
               QRect(0, Px(720), report.width(), std::abs(report.height() - Px(720))));
    }
    QTest::mouseClick(report.btnExit(), Qt::LeftButton);
    QVERIFY(!report.isVisible());
  }

  // The banners (named relative to the page) and the style sheet's backgrounds (file
  // addresses) load in the browser from the report folder.
  void reportPageImagesLoad() {
    // The banners, named relative to the page, and the style sheet's backgrounds, given as file
    // addresses, load in the browser from the report folder.
    const std::string page = RichReportPage();
    FrmReport window;
    window.ViewReport(QString::fromStdString(page));
    QVERIFY(window.Browser()->toPlainText().contains("BATCH0001.TXT"));
    const QString html = QString::fromStdString(halcyra::platform::ReadFileBytes(page));
    // Captures whatever follows src=" or url( up to the closing quote or parenthesis.
    const QRegularExpression image("(?:src=\"|url\\()([^\")]+)[\")]");
    int images = 0;
    for (auto it = image.globalMatch(html); it.hasNext(); ++images) {
      const QUrl url(it.next().captured(1));
      // The name is resolved against the browser's source; a resource passes if it yields either
      // raw bytes or a decoded image.
      const QVariant loaded = window.Browser()->loadResource(QTextDocument::ImageResource, url);
      QVERIFY2(!loaded.toByteArray().isEmpty() || !loaded.value<QImage>().isNull(),
               qPrintable(url.toString()));
    }
    QVERIFY(images > 10);

    // Table heights are minimums in the page; Qt would fix them and draw rows over
    // one another, so the browser gets none.
    int tables = 0;
    // Every block inside a table returns that table, so this counts blocks in table cells rather
    // than distinct tables.
    for (QTextBlock block = window.Browser()->document()->begin(); block.isValid();
         block = block.next())
      if (QTextTable* table = QTextCursor(block).currentTable()) {
        ++tables;
        // Table heights are minimums in the page; Qt would fix them and draw rows over one
        // another, so the browser gets none.
        QCOMPARE(table->format().height().type(), QTextLength::VariableLength);
      }
    QVERIFY(tables > 10);
    // PageForQt drops the height on the table but keeps it on the cell.
    QCOMPARE(halcyra::errviewer::windows::ReportBrowser::PageForQt(
                 "<table width=\"574\" height=\"12\"><tr><td height=\"12\">x</td></tr></table>"),
             QString("<table width=\"574\"><tr><td height=\"12\">x</td></tr></table>"));
  }

  // The Print button and Ctrl+P in the browser both open Qt's print dialog.
  void printOpensQtsPrintDialog() {
    const std::string page = halcyra::errviewer::WriteReportPage("<p>page</p>");
    FrmReport report;
    report.ViewReport(QString::fromStdString(page));
    report.show();
    for (bool by_key : {false, true}) {
      // The window is activated again each round so the shortcut reaches it after the previous
      // dialog has closed.
      report.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&report));
      bool asked = false;
      OnNextModal<QPrintDialog>([&](QPrintDialog& dialog) {
        asked = true;
        // Rejecting the dialog closes it without printing anything.
        dialog.reject();
      });
      if (by_key)
        QTest::keyClick(report.Browser(), Qt::Key_P, Qt::ControlModifier);
      else
        QTest::mouseClick(report.btnPrint(), Qt::LeftButton);
      QVERIFY2(asked, by_key ? "Ctrl+P" : "Print button");
    }
  }

  // Printed, the three reports each begin on a page of their own, with nothing of the
  // one before: the pages add up to those of the reports printed one by one.
  void threeReportPagePrintsEachReportOnNewPages() {
    // Printed, the three reports each begin on a page of their own, with nothing of the report
    // before.
    StoreThreeReports();
    FrmErrList list;
    QTest::mouseClick(list.btnSelectAll(), Qt::LeftButton);
    const std::string page = list.WriteCheckedPage();
    const std::string pdf = home_->File("three.pdf");
    PrintToPdf(page, pdf);
    const int pages = PdfPages(pdf);
    // At least one page per report.
    QVERIFY2(pages >= 3, std::to_string(pages).c_str());

    int alone = 0;
    const auto entries = halcyra::errviewer::NotifIndex(ReportFolder()).Entries();
    // Each report alone goes through the same body and page writers; one.pdf is overwritten every
    // time.
    for (const auto& entry : entries) {
      const std::string one =
          halcyra::errviewer::WriteReportPage(halcyra::errviewer::StoredReportsBody({entry.File}));
      PrintToPdf(one, home_->File("one.pdf"));
      alone += PdfPages(home_->File("one.pdf"));
    }
    // Equal totals show that the breaks neither add blank pages nor let two reports share a page.
    QCOMPARE(pages, alone);

    // Where each report starts, its heading is the first text of the page.
    std::vector<int> starts;
    for (const char* name : {"THIRD-REPORT.TXT", "SECOND-LIST.TXT", "FIRST-REPORT.TXT"}) {
      int found = 0;
      // The first page that mentions the report's name is where the report starts.
      for (int p = 1; p <= pages && !found; ++p)
        if (PdfPageText(pdf, p).find(name) != std::string::npos) found = p;
      QVERIFY2(found > 0, name);
      // Start pages must rise in list order.
      QVERIFY(starts.empty() || found > starts.back());
      starts.push_back(found);
      // The page where a report starts opens with its heading and nothing left over from the
      // report before.
      QCOMPARE(QString::fromStdString(FirstLine(PdfPageText(pdf, found))),
               QString("Halcyra Health Group LLC"));
    }
    // No break comes before the first report, so it starts on page 1.
    QCOMPARE(starts.front(), 1);

    // The pages render; HALCYRA_PRINT_OUTPUT keeps the PDF and the pictures to look at.
    const std::string pictures = home_->File("pages");
    fs::create_directories(pictures);
    // The directory is new, so it ends up holding exactly one picture per page.
    QCOMPARE(std::system(("pdftoppm -r 60 -png '" + pdf + "' '" + pictures + "/page'").c_str()), 0);
    QCOMPARE(int(std::distance(fs::directory_iterator(pictures), fs::directory_iterator())), pages);
    if (const char* keep = std::getenv("HALCYRA_PRINT_OUTPUT"); keep && *keep) {
      fs::create_directories(keep);
      fs::copy(pdf, fs::path(keep) / "three-reports.pdf", fs::copy_options::overwrite_existing);
      fs::copy(pictures, keep, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
  }

  // The flat error list's table is wider than A4 or Letter paper between margins:
  // printed, it is scaled to the paper, its last column and value on the page.
  void flatListPrintsWithinThePaperWidth_data() {
    // The page size travels through the data column as an int and is cast back when printing.
    QTest::addColumn<int>("paper");
    QTest::newRow("A4") << int(QPageSize::A4);
    QTest::newRow("Letter") << int(QPageSize::Letter);
  }
  // The flat error list's table is wider than A4 or Letter paper between its margins; printed, it
  // is scaled to the paper, with its last column and value still on the page.
  void flatListPrintsWithinThePaperWidth() {
    QFETCH(int, paper);
    // Values as the clearinghouse sends them: the table takes its full width and more.
    auto envelope = NotificationEnvelope("FLAT-LIST.TXT", false);
    for (pugi::xml_node error : envelope->ErrorsNode().children("Error")) {
      error.attribute("ErrorMessage") =
          "Invalid NPI check digit for the rendering provider named on the claim";
      error.attribute("ErrorData") = "NM1*82*1*REYES*DANIEL****XX*1588667721";
    }
    CErrViewer().SaveErrorFile(*envelope, "");
    // Entry 0 is the only stored report, since this test's home starts empty.
    const auto entries = halcyra::errviewer::NotifIndex(ReportFolder()).Entries();
    const std::string page = halcyra::errviewer::WriteReportPage(
        halcyra::errviewer::StoredReportsBody({entries[0].File}));
    const std::string pdf = home_->File("flat.pdf");
    PrintToPdf(page, pdf, QPageSize::PageSizeId(paper));
    QCOMPARE(PdfPages(pdf), 1);
    const auto [width, words] = PdfPageWords(pdf, 1);
    // A4 is about 595 points wide and Letter 612, so a width above 500 shows the page tag was
    // read.
    QVERIFY(width > 500);
    bool heading = false, last_value = false;
    for (const PdfWord& word : words) {
      // Every word's right edge must lie within the page width.
      QVERIFY2(word.right <= width, (word.text + " ends at " + std::to_string(word.right)).c_str());
      // "Data" is taken as a word from the table's headings.
      heading = heading || word.text == "Data";
      // The last column's value printed whole, ending with its final digits.
      last_value = last_value || word.text.ends_with("XX*1588667721");
    }
    QVERIFY(heading);
    QVERIFY(last_value);
    KeepPrintOutput(pdf, std::string("flat-list-") + (paper == QPageSize::A4 ? "a4" : "letter"));
  }

  // Values and headings wrap between words, as a browser shows them, however narrow
  // their columns are given.
  void reportWindowWrapsBetweenWords() {
    // Values and headings wrap between words, as a browser would show them, however narrow their
    // columns are.
    const std::string page = RichReportPage();
    FrmReport window;
    window.ViewReport(QString::fromStdString(page));
    window.show();
    // The window has to be exposed so the document is laid out at the browser's real width.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTextDocument* document = window.Browser()->document();
    // Asking for the size forces layout to the end, so every block has its lines.
    document->documentLayout()->documentSize();  // laid out to the end
    int wrapped = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
      const QString text = block.text();
      for (int i = 1; block.layout() && i < block.layout()->lineCount(); ++i) {
        const int start = block.layout()->lineAt(i).textStart();
        ++wrapped;
        // Where Unicode lets a line break: after a blank, a hyphen or a slash.
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
        breaks.setPosition(start);
        QVERIFY2(breaks.isAtBoundary(),
                 qPrintable("broken inside a word: " + text.left(start) + "|" + text.mid(start)));
      }
    }
    QVERIFY(wrapped > 0);
    // These words must appear in the text; the boundary check above is what keeps them from being
    // split across lines.
    for (const char* whole : {"Usage", "Time", "20260105", "004010X098A1"})
      QVERIFY2(document->toPlainText().contains(whole), whole);
    if (const char* keep = std::getenv("HALCYRA_PRINT_OUTPUT"); keep && *keep) {
      fs::create_directories(keep);
      // Saves a picture of the laid-out window for a person to inspect.
      window.grab().save(QString::fromUtf8(keep) + "/report-window.png");
    }
  }

  // Without a window, ViewErrorFile only writes the page and returns its path.
  void viewErrorFileWithoutWindowOnlyWritesThePage() {
    pugi::xml_document document;
    QVERIFY(document.load_file(FixturePath("rich-report.xml").c_str()));
    CErrViewer viewer;
    const std::string from_document = viewer.ViewErrorFile(document, false);
    QCOMPARE(from_document, Page());
    // Either no top-level widget exists or none of them is visible.
    QVERIFY(QApplication::topLevelWidgets().isEmpty() ||
            std::none_of(QApplication::topLevelWidgets().begin(),
                         QApplication::topLevelWidgets().end(),
                         [](QWidget* widget) { return widget->isVisible(); }));
    const std::string document_page = halcyra::platform::ReadFileBytes(Page());
    QVERIFY(document_page.starts_with(DeclaredHead()));
    QVERIFY(document_page.find("BATCH0001.TXT") != std::string::npos);

    // The FileReport element itself gives the same page.
    QCOMPARE(viewer.ViewErrorFile(document.document_element(), false), Page());
    QCOMPARE(halcyra::platform::ReadFileBytes(Page()), document_page);

    // A flat error list.
    pugi::xml_document flat;
    // One Error whose every attribute is set, which is enough for the flat list to render.
    QVERIFY(flat.load_string(
        "<Errors><Error FileName='F.TXT' FileDate='D' FileID='1' DocumentID='2' "
        "IntCtrlNumber='3' GroupSenderID='4' ReferenceNumber='5' ErrorCode='6' Name='7' "
        "ErrorMessage='8' ErrorData='9'/></Errors>"));
    viewer.ViewErrorFile(flat.document_element(), false);
    // The list's line starts with the file's name and date.
    QVERIFY(halcyra::platform::ReadFileBytes(Page()).find("File Name: F.TXT, Date: D") !=
            std::string::npos);
  }

  // Errors raised while viewing name their step and end with the line number.
  void viewErrorFileErrorsNameTheirStep() {
    CErrViewer viewer;
    try {
      // A null node is rejected with kObjectNotSet.
      viewer.ViewErrorFile(pugi::xml_node(), false);
      QFAIL("no error for an empty node");
    } catch (const halcyra::platform::AutomationError& error) {
      QCOMPARE(error.number(), int(halcyra::platform::kObjectNotSet));
      QVERIFY(error.description().ends_with(", line: 1"));
    }
    pugi::xml_document broken;
    // A FileReport that holds only a FileID fails inside GetFileReport, and the message is
    // prefixed with that name.
    QVERIFY(broken.load_string("<FileReport><FileInfo FileID='x'/></FileReport>"));
    try {
      viewer.ViewErrorFile(broken.document_element(), false);
      QFAIL("no error for a broken report");
    } catch (const halcyra::platform::AutomationError& error) {
      QVERIFY(error.description().starts_with("GetFileReport: "));
      QVERIFY(error.description().ends_with(", line: 1"));
    }
    // Neither failure leaves a page behind in this test's fresh home.
    QVERIFY(!halcyra::platform::FileExists(Page()));
  }

  // Through CErrViewer: ShowInWindow shows the page before returning its path;
  // ViewErrors shows the list, where Esc, Enter and Exit, Close do the rest.
  void viewerOperationsShowTheWindowsModally() {
    // Through CErrViewer, ShowInWindow shows the page before returning its path, and ViewErrors
    // shows the list, where Esc, Enter, Exit and Close do the rest.
    pugi::xml_document document;
    QVERIFY(document.load_file(FixturePath("rich-report.xml").c_str()));
    CErrViewer viewer;
    bool shown = false;
    OnNextModal<FrmReport>([&](FrmReport& report) {
      shown = true;
      QVERIFY(report.Browser()->toPlainText().contains("BATCH0001.TXT"));
      // The page file already exists while the window is showing, so it was written before the
      // window opened.
      QVERIFY(halcyra::platform::FileExists(Page()));
      QTest::mouseClick(report.btnExit(), Qt::LeftButton);
    });
    QCOMPARE(viewer.ViewErrorFile(document, true), Page());
    QVERIFY(shown);

    StoreThreeReports();
    // A value of -1 remains if the report window is never shown.
    int breaks = -1;
    // The handlers nest in the order the windows open: the list checks every row with Esc, sets up
    // the report's handler, then presses Return.
    OnNextModal<FrmErrList>([&](FrmErrList& list) {
      QCOMPARE(list.lvReports()->topLevelItemCount(), 3);
      QTest::keyClick(&list, Qt::Key_Escape);
      OnNextModal<FrmReport>([&](FrmReport& report) {
        breaks = PageBreakBlocks(*report.Browser()->document());
        QTest::mouseClick(report.btnExit(), Qt::LeftButton);
        // Back in the list, which Close ends.
        OnNextModal<FrmErrList>(
            [](FrmErrList& again) { QTest::mouseClick(again.btnClose(), Qt::LeftButton); });
      });
      QTest::keyClick(list.lvReports(), Qt::Key_Return);
    });
    // Returns only once the reopened list has been closed.
    viewer.ViewErrors();
    QCOMPARE(breaks, 2);
  }
};

// Provides main, which creates the application and runs every private slot, with init and cleanup
// around each.
QTEST_MAIN(ReportWindowsTest)
#include "ReportWindowsTest.moc"
