#include <iostream>
#include <memory>

#include "Commands.h"
#include "ExitCodes.h"
#include "Installation.h"
#include "Output.h"
#include "connector/CFileTransfer.h"
#include "platform/AutomationError.h"

namespace halcyralink {

using namespace halcyra::platform;
using namespace halcyra::connector;

namespace {

// Progress on standard error, one result line per file on standard output.
class SendProgress : public CFileTransferEvents {
 public:
  void OnFolderBeginScan(const std::string& Folder, long, long FileCount,
                         const std::string& DocumentName, bool&) override {
    Progress() << DocumentName << ": " << FileCount << " file(s) in " << Folder << "\n";
  }
  void OnSendFile(const std::string& FileName, long, std::int64_t Size, bool&) override {
    Progress() << "  sending " << FileName << " (" << Size << " bytes)\n";
  }
  void OnPartSent(const std::string&, long PartNumber, long PartTotal) override {
    if (PartTotal > 1) Progress() << "    part " << PartNumber << " of " << PartTotal << "\n";
  }
  void OnLastPartResent(const std::string& FileName) override {
    std::cerr << "    " << FileName
              << ": an earlier run stopped after its last part; posting that part again\n";
  }
  void OnSendFailed(const std::string& FileName, const std::string& Reason) override {
    std::cout << "FAILED " << FileName << ": " << Reason << "\n";
    ++failures_;
  }
  void OnFileSent(const std::string& FileName, long FileNumber, std::int64_t Size, bool Status,
                  bool&) override {
    if (Status)
      std::cout << "sent   " << FileName << " (" << Size << " bytes"
                << (FileNumber == 0 ? ", archived by an earlier run" : "") << ")\n";
    else
      failed_ = FileName;
  }
  const std::string& Failed() const { return failed_; }
  long Failures() const { return failures_; }

 private:
  std::string failed_;
  long failures_ = 0;
};

struct SendFilesOptions {
  std::string document;
};

int SendFiles(const SendFilesOptions& options) {
  RequireFolderList();
  auto progress = std::make_shared<SendProgress>();
  CFileTransfer transfer;
  transfer.SetEventHandler(progress);
  transfer.SetOnlyDocument(options.document);
  long count = 0;
  try {
    auto sent = transfer.SendFiles(count);
    // No collection: the user cancelled.
    if (!sent) {
      std::cout << count << " file(s) sent\n";
      return kExitCancelled;
    }
    const long failures = progress->Failures();
    std::cout << (count - failures) << " file(s) sent";
    if (failures > 0) std::cout << ", " << failures << " failed";
    std::cout << "\n";
    return failures > 0 ? kExitFailed : kExitDone;
  } catch (const AutomationError& error) {
    // Why it failed is the failure line's (and, in whole, the log's).
    if (!progress->Failed().empty()) std::cout << "FAILED " << progress->Failed() << "\n";
    throw;
  }
}

}  // namespace

void AddSendFilesCommand(CLI::App& app) {
  auto options = std::make_shared<SendFilesOptions>();
  auto* command = app.add_subcommand(
      "send-files", "Sends the files waiting in the outbound folders of Folders.qvl");
  command->add_option("--document", options->document,
                      "Only the document type with this code (for example X12)");
  ReportsWhatItDid(*command);
  command->callback([options] {
    int status = SendFiles(*options);
    if (status != kExitDone) throw CommandExit{status, ""};
  });
}

}  // namespace halcyralink
