// CFileTransfer: creation, the folder sweep of SendFiles, merging and archiving.
#include "connector/CFileTransfer.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "connector/ClearinghouseSession.h"
#include "connector/FileReceiver.h"
#include "connector/FolderFiles.h"
#include "platform/AutomationError.h"
#include "platform/FileIo.h"

namespace fs = std::filesystem;

namespace halcyra::connector {
namespace {

// A missing attribute reads as "", and atol gives 0 for it or for text with no leading number;
// "12ab" gives 12.
long NumberAttribute(const pugi::xml_node& node, const char* name) {
  return std::atol(node.attribute(name).value());
}

}  // namespace

// session_ is built from *settings_, so the settings must already exist when the session is
// initialised.
CFileTransfer::CFileTransfer()
    : settings_(std::make_shared<CSettings>()),
      session_(std::make_unique<ClearinghouseSession>(*settings_)) {}

CFileTransfer::~CFileTransfer() = default;

// The settings are loaded on first use and then reused until ReloadDocuments runs again.
DocumentSettingsFile& CFileTransfer::Documents() {
  if (!documents_) ReloadDocuments();
  return *documents_;
}

// Because the old value is cleared first, a Load that throws leaves documents_ empty, and the next
// Documents call tries loading again.
void CFileTransfer::ReloadDocuments() {
  documents_.reset();
  documents_.emplace(DocumentSettingsFile::Load());
}

// Receiving runs only when SendFiles returned a result rather than stopping on a cancel. An
// AutomationError passes through with "SendReceive" added to its source.
bool CFileTransfer::SendReceive(long& FilesSent, long& FilesReceived) {
  try {
    if (!SendFiles(FilesSent)) return false;
    return ReceiveFiles(FilesReceived).has_value();
  } catch (platform::AutomationError& error) {
    error.AppendSource("SendReceive");
    throw;
  }
}

// Each call builds a new FileReceiver over this object's session, events and clock.
std::optional<ReceivedFiles> CFileTransfer::ReceiveFiles(long& FileCount) {
  return FileReceiver(*this, *session_, events_, clock_).Receive(FileCount);
}

// Returns nullopt as soon as any handler cancels; files handled before the cancel have already
// been moved or kept as their result decided.
std::optional<SentFiles> CFileTransfer::SendFiles(long& FileCount) {
  SentFiles sent;
  // The file being handled, for the OnFileSent of a failure.
  std::string current_name;
  long current_number = 0;
  std::int64_t current_size = 0;
  bool handling = false;
  try {
    // The settings are read again on each run, so settings saved between runs take effect.
    ReloadDocuments();
    send_counter_ = 0;
    const std::vector<pugi::xml_node> documents = documents_->Documents();
    const long folder_count = static_cast<long>(documents.size());
    bool cancel = false;
    if (auto events = Events()) events->OnStartTransmission(folder_count, cancel);
    // A cancel at the start returns before any folder is touched.
    if (cancel) return std::nullopt;

    long errors = 0;
    long folder_number = 0;
    for (const pugi::xml_node& document : documents) {
      ++folder_number;
      const long id = NumberAttribute(document, "ID");
      const std::string output = DocumentSettingsFile::Folder(document, "OutputPath");
      std::string history = DocumentSettingsFile::Folder(document, "HistoryPath");
      const std::string row_delimiter = document.attribute("RowDelimiter").value();
      const std::string name = document.attribute("Name").value();
      const std::string pattern = document.attribute("LocalFileExt").value();
      const bool is_catalog = NumberAttribute(document, "IsCatalog") != 0;
      const bool compact = std::string(document.attribute("Compact").value()) == "1";
      const long body_format = NumberAttribute(document, "BodyFormat");
      // Catalog documents are left to SendCatalogs. Skipped documents still advance folder_number,
      // so the numbers given to handlers follow each document's position in the list.
      if (is_catalog || output.empty() || !platform::FolderExists(output)) continue;
      // With only_document_ set, only the document whose Code equals it is sent.
      if (!only_document_.empty() && only_document_ != document.attribute("Code").value()) continue;
      // A history folder that does not exist is passed on as empty.
      if (!history.empty() && !platform::FolderExists(history)) history.clear();

      // The count is taken before any merge. If Compact joins 3 files into 1, the scan handles 1
      // file, and the check before OnFolderEndScan fails.
      const long file_count = folder_files::CountFiles(output);
      if (auto events = Events())
        events->OnFolderBeginScan(output, folder_number, file_count, name, cancel);
      if (cancel) return std::nullopt;

      // Merging comes before the listing, so the loop sees the merged file and not its sources.
      if (compact) Compact(output, pattern, history);

      long file_number = 0;
      for (const std::string& file_name : folder_files::Matching(output, pattern)) {
        ++file_number;
        std::shared_ptr<CSentFile> entry(new CSentFile(output, file_name));
        const std::string path = output + file_name;
        const std::int64_t size = folder_files::FileSize(path);
        if (auto events = Events()) events->OnSendFile(file_name, file_number, size, cancel);
        if (cancel) return std::nullopt;

        current_name = file_name;
        current_number = file_number;
        current_size = size;
        // While handling is set, the catch block can report this file to OnFileSent as failed.
        handling = true;
        ++send_counter_;
        const bool result = SendDocumentFile(path, row_delimiter, id, body_format);
        if (result) ++FileCount;
        handling = false;
        if (auto events = Events())
          events->OnFileSent(file_name, file_number, size, result, cancel);
        entry->sent_status_ = result;
        sent.push_back(entry);
        if (!result) ++errors;
        // A sent file leaves the outbound folder even when the handler stops the run
        // here: left in place it would be sent a second time by the next run.
        if (result) folder_files::MoveToHistoryOrDelete(path, history);
        if (cancel) return std::nullopt;
      }
      // OnFolderEndScan is raised only when the files handled equal the count taken before the
      // scan; for example, 2 matching out of 3 counted raises nothing.
      if (file_number == file_count) {
        if (auto events = Events())
          events->OnFolderEndScan(output, folder_number, file_count, name, cancel);
        if (cancel) return std::nullopt;
      }
    }
    if (auto events = Events()) events->OnEndTransmission(folder_count, errors);
    // FileCount ends as the number of entries in sent, failed files included; for example, 3 sent
    // and 1 refused gives 4.
    FileCount = static_cast<long>(sent.size());
    return sent;
  } catch (const std::exception& failure) {
    // Any std::exception becomes an AutomationError. A cancel from the OnFileSent below is
    // ignored, because the run ends with the throw anyway.
    platform::AutomationError error = platform::AsAutomationError(failure, "CFileTransfer");
    if (handling) {
      bool ignored = false;
      if (auto events = Events())
        events->OnFileSent(current_name, current_number, current_size, false, ignored);
    }
    error.AppendSource("SendFiles");
    throw error;
  }
}

// Merges the matching files into one named like the first. The merged file is
// written and closed before any of its sources is moved or deleted, so a crash in
// between leaves either the sources or the merged text, never neither.
void CFileTransfer::Compact(const std::string& output_path, const std::string& pattern,
                            const std::string& history_path) {
  const std::vector<std::string> names = folder_files::Matching(output_path, pattern);
  if (names.empty()) return;
  // The merged text is built under the first file's name plus ".compact", and the rename at the
  // end gives it that name.
  const std::string merged = output_path + names.front() + ".compact";
  {
    std::ofstream out(merged, std::ios::binary | std::ios::trunc);
    if (!out) platform::RaiseFileError(errno, "Compact", merged);
    for (const std::string& name : names) {
      // A source whose path equals the merged file's is not read into itself.
      if (output_path + name == merged) continue;
      std::ifstream in(output_path + name, std::ios::binary);
      if (!in) platform::RaiseFileError(errno, "Compact", output_path + name);
      char block[1 << 16];
      while (in.read(block, sizeof block) || in.gcount() > 0) out.write(block, in.gcount());
      if (in.bad()) platform::RaiseFileError(EIO, "Compact", output_path + name);
    }
    out.flush();
    // Any failed write shows only as a bad stream here, so it is reported as ENOSPC.
    if (!out) platform::RaiseFileError(ENOSPC, "Compact", merged);
  }
  // The first source is moved as well, which frees its name for the rename below.
  for (const std::string& name : names)
    if (output_path + name != merged)
      folder_files::MoveToHistoryOrDelete(output_path + name, history_path);
  std::error_code error;
  // If the rename fails, the error is raised and the merged text stays under its ".compact" name.
  fs::rename(merged, output_path + names.front(), error);
  if (error) platform::RaiseFileError(error.value(), "Compact", merged);
}

}  // namespace halcyra::connector
