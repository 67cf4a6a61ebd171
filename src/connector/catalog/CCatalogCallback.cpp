/*
 * Forwards each catalog event to a handler held by a weak reference. When the handler no longer
 * exists, the event is dropped and any Cancel flag keeps its value.
 */
#include "connector/catalog/CCatalogCallback.h"

#include "connector/catalog/CCatalog.h"

namespace halcyra::connector::catalog {

// Cancel is passed by reference so the handler can set it; CCatalog checks it after the event
// returns.
void CCatalogCallback::RaiseOnStartFilter(std::int64_t TotalBytes, bool& Cancel) {
  if (auto handler = handler_.lock()) handler->OnStartFilter(TotalBytes, Cancel);
}

void CCatalogCallback::RaiseOnFilterProgress(std::int64_t BytesRead, long Percent, bool& Cancel) {
  if (auto handler = handler_.lock()) handler->OnFilterProgress(BytesRead, Percent, Cancel);
}

void CCatalogCallback::RaiseOnFilterCompletion(std::int64_t BytesRead) {
  if (auto handler = handler_.lock()) handler->OnFilterCompletion(BytesRead);
}

void CCatalogCallback::RaiseSendChunk(const std::string& XML, long BlockNumber, long BlockTotal,
                                      bool& Cancel) {
  if (auto handler = handler_.lock()) handler->SendChunk(XML, BlockNumber, BlockTotal, Cancel);
}

void CCatalogCallback::RaiseSendComplete() {
  if (auto handler = handler_.lock()) handler->SendComplete();
}

void CCatalogCallback::RaiseOnError(const std::string& ErrorMessage) {
  if (auto handler = handler_.lock()) handler->OnError(ErrorMessage);
}

}  // namespace halcyra::connector::catalog

// Registers both the sender and this callback class with the component library.
HALCYRA_COMPONENT_LIBRARY(
    halcyra::platform::RegisterLibraryClass<halcyra::connector::catalog::CCatalog>();
    halcyra::platform::RegisterLibraryClass<halcyra::connector::catalog::CCatalogCallback>();)
