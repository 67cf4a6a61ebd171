#include "x12utils/ProcessAppInfo.h"

namespace halcyra::x12utils {

ProcessAppInfo& AppInfo() {
  static ProcessAppInfo info;
  return info;
}

}  // namespace halcyra::x12utils
