#include "x12utils/ProcessAppInfo.h"

namespace halcyra {

ProcessAppInfo& AppInfo() {
  static ProcessAppInfo info;
  return info;
}

}  // namespace halcyra
