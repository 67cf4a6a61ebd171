#include "connector/mUUID.h"

#include "platform/OsServices.h"

namespace halcyra::mUUID {

std::string NewToken() {
  return NewUuid();
}

}  // namespace halcyra::mUUID
