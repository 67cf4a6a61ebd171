// CFileTransfer: catalog files, filtered and sent in blocks by the catalog component.
#include <cstdlib>

#include "connector/CFileTransfer.h"
#include "connector/CatalogTransmission.h"
#include "connector/FolderFiles.h"
#include "connector/catalog/CCatalog.h"
#include "platform/AutomationError.h"
#include "platform/FileIo.h"

namespace halcyra::connector {
namespace {

// Turns any exception into the description text of its AutomationError form.
std::string Describe(const std::exception& error) {
  return platform::AsAutomationError(error, "CFileTransfer").description();
}

}  // namespace

// One CatalogTransmission is kept for the object's life, so its busy state and its component carry
// over between calls.
void CFileTransfer::SendCatalogs() {
  if (!catalogs_) catalogs_ = std::make_shared<CatalogTransmission>(*this);
  try {
    catalogs_->Pass();
  } catch (const std::exception& failure) {
    platform::AutomationError error = platform::AsAutomationError(failure, "CFileTransfer");
    error.AppendSource("SendCatalogs");
    throw error;
  }
}

// True from the moment Pass hands a file to the component until SendComplete or Failed clears
// busy.
bool CFileTransfer::CatalogBusy() const {
  return catalogs_ && catalogs_->busy;
}

// Each pass hands at most one catalog file to the component and returns. The component's callbacks
// then drive SendChunk and SendComplete, and SendComplete starts the next pass.
void CatalogTransmission::Pass() {
  transfer.ReloadDocuments();
  auto events = transfer.Events();
  bool cancel = false;
  // OnCatalogsTransmission is raised only when a pass is not a continuation started by
  // SendComplete.
  if (!started_in_pass && events) events->OnCatalogsTransmission(cancel);
  started_in_pass = false;
  if (cancel) return;

  bool found = false;
  for (const pugi::xml_node& document : transfer.documents_->Documents()) {
    const std::string output = DocumentSettingsFile::Folder(document, "OutputPath");
    // Only documents whose IsCatalog reads as exactly 1 are handled here.
    if (std::atol(document.attribute("IsCatalog").value()) != 1) continue;
    if (output.empty() || !platform::FolderExists(output)) continue;
    const long id = std::atol(document.attribute("ID").value());
    const std::string row_delimiter = document.attribute("RowDelimiter").value();
    const std::string name = document.attribute("Name").value();
    const std::string pattern = document.attribute("LocalFileExt").value();
    std::string history_folder = DocumentSettingsFile::Folder(document, "HistoryPath");
    if (!history_folder.empty() && !platform::FolderExists(history_folder)) history_folder.clear();

    for (const std::string& file_name : folder_files::Matching(output, pattern)) {
      found = true;
      started_in_pass = true;
      // While a file is out, other files still set found, so this pass raises no
      // OnEndCatalogsTrans.
      if (busy) continue;  // left for a later pass
      path = output + file_name;
      history = history_folder;
      busy = true;
      cancel_file = false;
      // The callback is made once, and its handler is the shared catalogs_, which is this object.
      if (!callback) {
        callback =
            platform::CreateObjectAs<catalog::CCatalogCallback>(catalog::CCatalogCallback::kProgId);
        callback->SetEventHandler(transfer.catalogs_);
      }
      if (!component)
        component = platform::CreateObjectAs<catalog::CCatalog>(catalog::CCatalog::kProgId);
      component->SendFile(path, id, row_delimiter, callback);
      if ((events = transfer.Events()))
        events->OnSendCatalog(name, folder_files::FileSize(path), cancel);
      // cancel_file makes the next OnStartFilter cancel, so the file just started stops at its
      // first step.
      if (cancel) {
        // The file just started stops at its first step, and no pass follows it.
        cancel_file = true;
        started_in_pass = false;
        return;
      }
      // The break leaves only this document's file list. Files in later documents now see busy and
      // are skipped.
      break;
    }
  }
  // The end event here comes only from a pass that found no matching catalog file in any folder.
  if (!found && (events = transfer.Events())) events->OnEndCatalogsTrans();
}

// Clears the state and drops the component, so the next file gets a new one.
void CatalogTransmission::Failed(const std::string& message) {
  busy = false;
  started_in_pass = false;
  cancel_file = false;
  component.reset();
  if (auto events = transfer.Events()) events->OnCatalogError(path, message);
}

void CatalogTransmission::OnStartFilter(std::int64_t TotalBytes, bool& Cancel) {
  if (cancel_file) {
    Cancel = true;
    return;
  }
  if (auto events = transfer.Events()) events->OnStartCatFilter(path, TotalBytes, Cancel);
}

void CatalogTransmission::OnFilterProgress(std::int64_t BytesRead, long Percent, bool& Cancel) {
  if (auto events = transfer.Events())
    events->OnCatFilterProgress(path, BytesRead, Percent, Cancel);
}

void CatalogTransmission::OnFilterCompletion(std::int64_t BytesRead) {
  if (auto events = transfer.Events()) events->OnCatFilterCompletion(path, BytesRead);
}

// An exception from PostRequest becomes error text. A refused block sets Cancel and throws
// kCatalogBlockRefused, with the reason after a CR LF.
void CatalogTransmission::SendChunk(const std::string& XML, long BlockNumber, long BlockTotal,
                                    bool& Cancel) {
  std::string error_text;
  bool posted = false;
  try {
    posted = transfer.PostRequest(CFileTransfer::kCatalogPage, XML, error_text);
  } catch (const std::exception& error) {
    error_text = Describe(error);
  }
  if (!posted) {
    Cancel = true;
    throw platform::AutomationError(
        platform::kCatalogBlockRefused, "CFileTransfer->SendCatalog",
        std::string(platform::kCatalogBlockRefused.text) + "\r\n" + error_text);
  }
  if (auto events = transfer.Events())
    events->OnCatalogProgress2(path, BlockNumber, BlockTotal, Cancel);
}

void CatalogTransmission::SendComplete() {
  try {
    const std::int64_t size = folder_files::FileSize(path);
    folder_files::MoveToHistoryOrDelete(path, history);
    bool ignored = false;
    if (auto events = transfer.Events()) events->OnCatalogSent(path, size, ignored);
  } catch (const std::exception& error) {
    // Sent, but still in the outbound folder: reported, and sent again by a later call.
    Failed(Describe(error));
    return;
  }
  busy = false;
  // started_in_pass is false after a cancelled pass, so the run ends here with OnEndCatalogsTrans.
  if (!started_in_pass) {
    if (auto events = transfer.Events()) events->OnEndCatalogsTrans();
    return;
  }
  try {
    Pass();
  } catch (const std::exception& error) {
    // If the next pass threw before any file became busy, clearing started_in_pass lets the next
    // SendCatalogs raise OnCatalogsTransmission again.
    if (!busy) started_in_pass = false;
    if (auto events = transfer.Events()) events->OnCatalogError(path, Describe(error));
  }
}

void CatalogTransmission::OnError(const std::string& ErrorMessage) {
  Failed(ErrorMessage);
}

}  // namespace halcyra::connector
