#include "platform/Wait.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace halcyra::platform {
namespace {

double WaitScale() {
  const char* text = std::getenv("HALCYRA_WAIT_SCALE");
  if (!text || !*text) return 1.0;
  char* end = nullptr;
  const double scale = std::strtod(text, &end);
  return (end != text && *end == '\0' && std::isfinite(scale) && scale >= 0) ? scale : 1.0;
}

struct Hooks {
  std::mutex mutex;
  int next = 1;
  std::map<int, std::function<void()>> hooks;
};

Hooks& TheHooks() {
  static Hooks hooks;
  return hooks;
}

}  // namespace

void Wait(long milliseconds) {
  const long scaled = ScaledWaitMs(milliseconds);
  if (scaled > 0) std::this_thread::sleep_for(std::chrono::milliseconds(scaled));
}

long ScaledWaitMs(long milliseconds) {
  return static_cast<long>(static_cast<double>(milliseconds) * WaitScale());
}

void DoEvents() {
  std::vector<std::function<void()>> pending;
  {
    Hooks& hooks = TheHooks();
    std::lock_guard lock(hooks.mutex);
    for (auto& [id, hook] : hooks.hooks) pending.push_back(hook);
  }
  // Called outside the lock: a hook may add or remove hooks.
  for (auto& hook : pending) hook();
}

int AddDoEventsHook(std::function<void()> hook) {
  Hooks& hooks = TheHooks();
  std::lock_guard lock(hooks.mutex);
  int id = hooks.next++;
  hooks.hooks[id] = std::move(hook);
  return id;
}

void RemoveDoEventsHook(int id) {
  Hooks& hooks = TheHooks();
  std::lock_guard lock(hooks.mutex);
  hooks.hooks.erase(id);
}

}  // namespace halcyra::platform
