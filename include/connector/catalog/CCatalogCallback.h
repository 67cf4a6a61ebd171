#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ComponentRegistry.h"

namespace halcyra::connector::catalog {

// What the catalog component reports while it filters and sends one catalog file.
// Handlers run on the caller's thread, inside platform::DoEvents(). A handler that
// sets Cancel stops the file: the component then reports OnError. A handler may also
// throw; the component then stops the file and reports the error's text by OnError.
class CCatalogCallbackEvents {
 public:
  virtual ~CCatalogCallbackEvents() = default;
  virtual void OnStartFilter(std::int64_t /*TotalBytes*/, bool& /*Cancel*/) {}
  virtual void OnFilterProgress(std::int64_t /*BytesRead*/, long /*Percent*/, bool& /*Cancel*/) {}
  virtual void OnFilterCompletion(std::int64_t /*BytesRead*/) {}
  // One block of the filtered catalog, as the XML documented in CCatalog.h.
  virtual void SendChunk(const std::string& /*XML*/, long /*BlockNumber*/, long /*BlockTotal*/,
                         bool& /*Cancel*/) {}
  virtual void SendComplete() {}
  virtual void OnError(const std::string& /*ErrorMessage*/) {}
};

// The callback object handed to CCatalog::SendFile: the component raises its events
// through it, and whoever set the handler receives them. The handler is held weakly,
// so an engine that owns this object does not keep itself alive. Not thread-safe.
class CCatalogCallback : public platform::AutomationObject {
 public:
  static constexpr const char* kProgId = "DODezedavad.CCatalogCallback";

  void SetEventHandler(std::weak_ptr<CCatalogCallbackEvents> handler) {
    handler_ = std::move(handler);
  }

  // Raised by the component. Without a handler nothing happens and nothing cancels.
  void RaiseOnStartFilter(std::int64_t TotalBytes, bool& Cancel);
  void RaiseOnFilterProgress(std::int64_t BytesRead, long Percent, bool& Cancel);
  void RaiseOnFilterCompletion(std::int64_t BytesRead);
  void RaiseSendChunk(const std::string& XML, long BlockNumber, long BlockTotal, bool& Cancel);
  void RaiseSendComplete();
  void RaiseOnError(const std::string& ErrorMessage);

 private:
  std::weak_ptr<CCatalogCallbackEvents> handler_;
};

}  // namespace halcyra::connector::catalog
