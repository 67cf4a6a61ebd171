#include <iostream>
#include <memory>

#include "Commands.h"
#include "ExitCodes.h"
#include "Installation.h"
#include "InterruptGuard.h"
#include "Output.h"
#include "Transfers.h"
#include "connector/CFileTransfer.h"

namespace halcyralink {

using namespace halcyra::connector;

namespace {

// Progress on standard error, one line per saved file on standard output. Ctrl+C
// stops the run between replies, never inside one: what was saved stays listed in
// PendMrkDown.qvl and the next run acknowledges it.
class ReceiveProgress : public CFileTransferEvents {
 public:
  void OnStartReceiving(bool& Cancel) override { Cancel = InterruptGuard::Requested(); }
  void OnDownloadData(long FileCount, bool MoreFiles, bool& Cancel) override {
    if (FileCount > 0 || MoreFiles)
      Progress() << "message list: " << FileCount << " message(s)"
                 << (MoreFiles ? ", more waiting" : "") << "\n";
    Cancel = InterruptGuard::Requested();
  }
  void OnErrorReceived(const std::string&, const std::string&, const std::string&,
                       const std::string&, const std::string&, const std::string&,
                       const std::string&, long) override {
    ++errors_;
  }
  void OnReportFileSaved(const std::string& OrigFileName, const std::string& ReportFile) override {
    Progress() << "  report on " << (OrigFileName.empty() ? "(unnamed file)" : OrigFileName) << ": "
               << ReportFile << "\n";
  }
  void OnSaveFile(const std::string& DocumentName, const std::string& Path,
                  const std::string& FileName, bool, bool, bool&) override {
    std::cout << "saved  " << Path << FileName << " (" << DocumentName;
    if (errors_ > 0) std::cout << ", " << errors_ << " error(s) reported";
    std::cout << ")\n";
    errors_ = 0;
    ++saved_;
  }
  void OnMarkDownloaded(bool& Cancel) override { Cancel = InterruptGuard::Requested(); }

  long Saved() const { return saved_; }

 private:
  long errors_ = 0;
  long saved_ = 0;
};

}  // namespace

void ReceiveFiles() {
  RequireFolderList();
  InterruptGuard interrupts;
  auto progress = std::make_shared<ReceiveProgress>();
  CFileTransfer transfer;
  transfer.SetEventHandler(progress);
  long count = 0;
  const auto received = transfer.ReceiveFiles(count);
  std::cout.flush();
  const std::string summary = "received " + std::to_string(progress->Saved()) + " file(s)";
  if (!received)
    throw CommandExit{kExitCancelled,
                      "cancelled: " + summary + "; the rest waits at the clearinghouse"};
  Progress() << "halcyralink: " << summary << "\n";
}

void AddReceiveFilesCommand(CLI::App& app) {
  auto* command = app.add_subcommand(
      "receive-files",
      "Receives the messages waiting at the clearinghouse into the inbound folders of "
      "Folders.qvl");
  ReportsWhatItDid(*command);
  command->callback([] { ReceiveFiles(); });
}

}  // namespace halcyralink
