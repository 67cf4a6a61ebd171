// Lists the stored error reports of the installation, writes one of them, and opens
// them in the report windows.
#include <iomanip>
#include <iostream>

#include "BatchReports.h"
#include "Commands.h"
#include "ExitCodes.h"
#include "Installation.h"
#include "errviewer/CErrViewer.h"
#include "errviewer/ErrorTextFile.h"
#include "errviewer/HtmlText.h"
#include "errviewer/NotifIndex.h"
#include "errviewer/ReportFolder.h"
#include "errviewer/mReportHtml.h"
#include "platform/Display.h"
#include "platform/FileIo.h"
#include "platform/PrivateFiles.h"
#include "platform/Text.h"
#include "platform/database/Connection.h"

namespace halcyralink {

using namespace halcyra::platform;
namespace errviewer = halcyra::errviewer;
namespace mReportHtml = halcyra::errviewer::mReportHtml;

namespace {

struct ListOptions {
  bool window = false;
};

struct ShowOptions {
  std::string id;
  std::string batch;
  std::string html;
  std::string text;
  bool window = false;
  bool page = false;
};

// The windows need a display (or a Qt platform that needs none, such as offscreen).
void RequireDisplay() {
  if (HasDisplay()) return;
  throw UserError("--window needs a display, and DISPLAY is not set");
}

// The stored file's name without ".xml": the report's token.
std::string Token(const errviewer::NotifEntry& entry) {
  std::string name = entry.File.substr(entry.File.find_last_of("/\\") + 1);
  if (name.size() > 4 && name.ends_with(".xml")) name.resize(name.size() - 4);
  return name;
}

// The batches the clearinghouse said something about, when the installation has a
// claims database.
void ListBatchReports() {
  std::string connection;
  try {
    connection = ReadingConnectionString();
  } catch (const UserError&) {
    return;  // reports without a claims database
  }
  database::Connection db(connection);
  const auto batches = BatchesWithReports(db);
  if (batches.empty()) return;
  std::cout << "\nBatch  Number               Status  Interchange  Report (report --batch ID)\n";
  for (const auto& batch : batches)
    std::cout << std::setw(7) << batch.batch_id << std::setw(21) << batch.batch_number
              << std::setw(8) << batch.status << std::setw(13) << batch.control_number
              << (batch.file_report ? "file report" : "error items") << "\n";
  std::cout << batches.size() << " batch report(s) in the claims database\n";
}

void ListReports() {
  RequireInstallation();
  const errviewer::NotifIndex index(errviewer::ErrorReportFolder());
  const auto entries = index.Entries();
  std::cout << std::left << std::setw(5) << "No." << std::setw(21) << "Stored" << std::setw(24)
            << "File name" << std::setw(22) << "File date"
            << "Report\n";
  int number = 0;
  for (const auto& entry : entries)
    std::cout << std::setw(5) << ++number << std::setw(21) << entry.Date << std::setw(24)
              << entry.RefFileName << std::setw(22) << entry.RefFileDate << Token(entry) << "\n";
  std::cout << entries.size() << " report(s) stored in " << errviewer::ErrorReportFolder() << "\n";
  ListBatchReports();
}

// ID is the number `reports` shows (1 is the newest) or the report's token.
std::string StoredReport(const std::string& id) {
  RequireInstallation();
  const errviewer::NotifIndex index(errviewer::ErrorReportFolder());
  const auto entries = index.Entries();
  const bool numeric = !id.empty() && id.find_first_not_of("0123456789") == std::string::npos;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (numeric ? id.size() < 10 && std::stoul(id) == i + 1
                : halcyra::platform::EqualsIgnoreCase(Token(entries[i]), id))
      return index.StoredReportPath(entries[i]);
  throw UserError("there is no stored report " + id + ": `halcyralink reports` lists them");
}

void ShowReport(const ShowOptions& options) {
  if (options.window) RequireDisplay();
  pugi::xml_document report;
  if (!options.batch.empty()) {
    RequireInstallation();
    database::Connection db(ReadingConnectionString());
    if (!LoadBatchReport(db, options.batch, report))
      throw UserError("the clearinghouse has said nothing about batch " + options.batch +
                      " yet (see `status`)");
  } else {
    const std::string path = StoredReport(options.id);
    if (path.empty())
      throw std::runtime_error("the index lists report " + options.id + " without a file name");
    if (!errviewer::LoadStoredReport(path, report))
      throw std::runtime_error("the stored report " + path + " cannot be read");
  }
  if (options.window || options.page) {
    // The viewer's own page, ErrRep.htm in the report folder, shown first with --window.
    std::cout << errviewer::CErrViewer().ViewErrorFile(report, options.window) << "\n";
    return;
  }
  if (!options.text.empty()) {
    errviewer::WriteErrorTextFile(options.text, report.document_element());
    std::cout << "wrote " << options.text << "\n";
    return;
  }
  // The banners are named relative to the page; a base address lets a page written
  // anywhere find them in the report folder.
  errviewer::EnsureErrorReportFolder();
  const std::string page = mReportHtml::ReportHead() + mReportHtml::RenderReport(report);
  const std::string base = errviewer::FileUrl(errviewer::ErrorReportFolder());
  if (options.html.empty()) {
    std::cout << errviewer::DeclarePage(page, "utf-8", base);
    return;
  }
  WritePrivateFile(options.html, errviewer::PageFileBytes(page, base));
  std::cout << "wrote " << options.html << "\n";
}

}  // namespace

void AddReportCommands(CLI::App& app) {
  auto list_options = std::make_shared<ListOptions>();
  auto* list = app.add_subcommand("reports", "List the stored error reports, newest first");
  list->add_flag("--window", list_options->window,
                 "Open the list window instead: check reports and view them on one page");
  list->callback([list_options] {
    if (!list_options->window) {
      ListReports();
      return;
    }
    RequireInstallation();
    RequireDisplay();
    errviewer::CErrViewer().ViewErrors();
  });

  auto options = std::make_shared<ShowOptions>();
  auto* show = app.add_subcommand(
      "report", "Write one stored error report, or what the clearinghouse said about a batch");
  auto* which = show->add_option_group("report", "The report to write (one of them)");
  which->add_option("--show", options->id, "Number from `reports` (1 is the newest) or token");
  which->add_option("--batch", options->batch,
                    "A claim batch (BatchID from `batches`): its file report, else the error "
                    "items of its interchange");
  which->require_option(1);
  auto* html = show->add_option("--html", options->html,
                                "Write the HTML page to this file (default: standard output)");
  auto* text = show->add_option("--text", options->text,
                                "Write the tab-separated error file (Windows-1252) to this file");
  auto* window = show->add_flag("--window", options->window,
                                "Show the report in the report window (it can print), then print "
                                "the path of the page ErrRep.htm");
  auto* page = show->add_flag("--page", options->page,
                              "Write the viewer's page ErrRep.htm and print its path");
  html->excludes(text);
  for (CLI::Option* option : {html, text}) {
    window->excludes(option);
    page->excludes(option);
  }
  window->excludes(page);
  show->callback([options] { ShowReport(*options); });
}

}  // namespace halcyralink
