#include "mUUID.h"

#include "OsServices.h"

namespace halcyra::mUUID {

std::string NewToken() {
  return NewUuid();
}

}  // namespace halcyra::mUUID
