#include "platform/StopPoint.h"

#include <signal.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

namespace halcyra::platform {

void StopPoint(std::string_view name) {
  const char* wanted = std::getenv("HALCYRA_STOP_AT");
  if (!wanted || !*wanted) return;
  const std::string_view target(wanted);
  const auto mark = target.find('#');
  if (target.substr(0, mark) != name) return;
  long pass = 1;
  if (mark != std::string_view::npos) pass = std::strtol(wanted + mark + 1, nullptr, 10);

  static std::mutex mutex;
  static std::map<std::string, long, std::less<>> passes;
  std::lock_guard lock(mutex);
  if (++passes[std::string(name)] == pass) ::raise(SIGKILL);
}

}  // namespace halcyra::platform
