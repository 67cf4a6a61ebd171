// The FTP exchange and the catalog transmission from the command line: progress on
// standard error, one result line per file on standard output, Ctrl+C between files.
#include <iostream>
#include <memory>

#include "Commands.h"
#include "ExitCodes.h"
#include "Installation.h"
#include "InterruptGuard.h"
#include "connector/CFileTransfer.h"
#include "platform/Wait.h"

namespace halcyralink {

using namespace halcyra::connector;

namespace {

class FtpProgress : public CFileTransferEvents {
 public:
  void OnFtpFile(const std::string& DocumentName, const std::string& FileName, bool Upload,
                 bool& Cancel) override {
    std::cout << (Upload ? "uploaded " : "fetched  ") << FileName << " (" << DocumentName << ")\n";
    ++(Upload ? uploaded_ : fetched_);
    Cancel = InterruptGuard::Requested();
  }
  long Fetched() const { return fetched_; }
  long Uploaded() const { return uploaded_; }

 private:
  long fetched_ = 0;
  long uploaded_ = 0;
};

void FtpExchange() {
  RequireInstallation();
  InterruptGuard interrupts("file");
  auto progress = std::make_shared<FtpProgress>();
  CFileTransfer transfer;
  transfer.SetEventHandler(progress);
  std::cerr << "fetching the files waiting on the FTP servers into the outbound folders\n";
  bool done = transfer.GetFTPFiles();
  long uploaded = 0;
  if (done) {
    std::cerr << "uploading the files of the inbound folders to the FTP servers\n";
    done = transfer.SendFTPFiles(uploaded);
  }
  std::cout.flush();
  const std::string summary = "fetched " + std::to_string(progress->Fetched()) +
                              " file(s), uploaded " + std::to_string(progress->Uploaded());
  if (!done) throw CommandExit{kExitCancelled, "cancelled: " + summary};
  std::cerr << "halcyralink: " << summary << "\n";
}

class CatalogProgress : public CFileTransferEvents {
 public:
  void OnSendCatalog(const std::string&, std::int64_t, bool& Cancel) override {
    Cancel = InterruptGuard::Requested();
  }
  void OnStartCatFilter(const std::string& FileName, std::int64_t TotalBytes, bool&) override {
    std::cerr << "catalog " << FileName << " (" << TotalBytes << " bytes)\n";
  }
  void OnCatalogProgress2(const std::string&, long BlockNumber, long BlockTotal, bool&) override {
    std::cerr << "  block " << BlockNumber << " of " << BlockTotal << "\n";
  }
  void OnCatalogSent(const std::string& FileName, std::int64_t Size, bool&) override {
    std::cout << "sent   " << FileName << " (" << Size << " bytes)\n";
    ++sent_;
  }
  void OnCatalogError(const std::string& FileName, const std::string& ErrorMessage) override {
    if (!InterruptGuard::Requested())
      std::cout << "FAILED " << FileName << ": " << OneLine(ErrorMessage) << "\n";
    failed_ = true;
  }
  long Sent() const { return sent_; }
  bool Failed() const { return failed_; }

 private:
  long sent_ = 0;
  bool failed_ = false;
};

void SendCatalogs() {
  RequireInstallation();
  InterruptGuard interrupts("file");
  auto progress = std::make_shared<CatalogProgress>();
  CFileTransfer transfer;
  transfer.SetEventHandler(progress);
  transfer.SendCatalogs();
  // The catalog component works from the message loop, one file after the other.
  while (transfer.CatalogBusy()) halcyra::platform::DoEvents();
  std::cout.flush();
  const std::string summary = std::to_string(progress->Sent()) + " catalog(s) sent";
  if (progress->Failed() && InterruptGuard::Requested())
    throw CommandExit{kExitCancelled, "cancelled: " + summary + "; the rest waits"};
  if (progress->Failed()) throw CommandExit{kExitFailed, summary + "; see the failure above"};
  std::cerr << "halcyralink: " << summary << "\n";
}

constexpr const char* kExitStatuses =
    "Exit status: 0 done, 1 failed, 2 bad usage, 3 cancelled (Ctrl+C stops between files; "
    "a second one at once).";

}  // namespace

void AddTransferCommands(CLI::App& app) {
  auto* ftp = app.add_subcommand(
      "ftp-exchange",
      "Fetches the files waiting on each document's FTP server into its outbound folder, "
      "then uploads its inbound folder's files to the FTP server");
  ftp->footer(
      "One line per file on standard output (fetched/uploaded), progress on standard error. "
      "Fetched files are removed from the FTP server and wait for send-files; uploaded files "
      "stay in the inbound folder.\n" +
      std::string(kExitStatuses));
  ftp->callback([] { FtpExchange(); });

  auto* catalogs = app.add_subcommand(
      "send-catalogs",
      "Sends the catalog files waiting in the outbound folders of catalog documents, in blocks");
  catalogs->footer(
      "One line per catalog sent on standard output, its blocks on standard error; a sent "
      "catalog goes to its history folder or is deleted, a failed one stays.\n" +
      std::string(kExitStatuses));
  catalogs->callback([] { SendCatalogs(); });
}

}  // namespace halcyralink
