/*
 * Returns a new UUID text from the platform service on each call.
 */
#include "connector/mUUID.h"

#include "platform/OsServices.h"

namespace halcyra::connector::mUUID {

std::string NewToken() {
  return platform::NewUuid();
}

}  // namespace halcyra::connector::mUUID
