#pragma once

#include <memory>
#include <string>

#include "connector/catalog/CCatalogCallback.h"

namespace halcyra::connector {

class CFileTransfer;
namespace catalog {
class CCatalog;
}  // namespace catalog

// The catalog state of one CFileTransfer, and the handler of its callback object's
// events. Owned by the CFileTransfer (which it refers to), so it never outlives it.
struct CatalogTransmission : catalog::CCatalogCallbackEvents {
  explicit CatalogTransmission(CFileTransfer& owner) : transfer(owner) {}

  CFileTransfer& transfer;
  bool busy = false;             // a file is under way
  bool started_in_pass = false;  // the current pass found a file
  bool cancel_file = false;      // the file just started was cancelled in OnSendCatalog
  std::string path;              // the file under way
  std::string history;           // its history folder, "" when there is none
  std::shared_ptr<catalog::CCatalog> component;
  std::shared_ptr<catalog::CCatalogCallback> callback;

  // One pass of SendCatalogs.
  void Pass();
  // Back to idle after a failed file, with OnCatalogError.
  void Failed(const std::string& message);

  void OnStartFilter(std::int64_t TotalBytes, bool& Cancel) override;
  void OnFilterProgress(std::int64_t BytesRead, long Percent, bool& Cancel) override;
  void OnFilterCompletion(std::int64_t BytesRead) override;
  void SendChunk(const std::string& XML, long BlockNumber, long BlockTotal, bool& Cancel) override;
  void SendComplete() override;
  void OnError(const std::string& ErrorMessage) override;
};

}  // namespace halcyra::connector
