#include "platform/ComponentRegistry.h"

#include <dlfcn.h>

#include <fstream>
#include <map>
#include <mutex>

#include "platform/ProgramFolder.h"

namespace halcyra::platform {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, ObjectFactory> host;
  std::map<std::string, ObjectFactory> library;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

ObjectFactory Find(const std::string& progid) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  if (auto it = registry.host.find(progid); it != registry.host.end()) return it->second;
  if (auto it = registry.library.find(progid); it != registry.library.end()) return it->second;
  return {};
}

// The library path components.reg lists for the identifier, or "".
std::string RegisteredLibrary(const std::string& progid) {
  std::ifstream file(ComponentRegistryPath());
  std::string line;
  while (std::getline(file, line)) {
    auto tab = line.find('\t');
    if (tab != std::string::npos && line.compare(0, tab, progid) == 0 && tab == progid.size())
      return line.substr(tab + 1);
  }
  return {};
}

[[noreturn]] void RaiseCannotCreate(const std::string& progid, const std::string& why) {
  std::string detail = progid;
  if (!why.empty()) detail += " (" + why + ")";
  RaisePlatformError(kCannotCreateObject, "CreateObject", detail);
}

}  // namespace

void RegisterHostClass(const std::string& progid, ObjectFactory factory) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  if (factory)
    registry.host[progid] = std::move(factory);
  else
    registry.host.erase(progid);
}

void RegisterLibraryClass(const std::string& progid, ObjectFactory factory) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.library[progid] = std::move(factory);
}

std::string ComponentRegistryPath() {
  return PlatformLibraryFolder() + "/components.reg";
}

std::shared_ptr<AutomationObject> CreateObject(const std::string& progid) {
  ObjectFactory factory = Find(progid);
  if (!factory) {
    std::string library = RegisteredLibrary(progid);
    if (library.empty()) RaiseCannotCreate(progid, "");
    // Loaded libraries stay for the life of the process, like in-process servers.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!handle) RaiseCannotCreate(progid, dlerror());
    if (auto entry = reinterpret_cast<void (*)()>(dlsym(handle, "HalcyraRegisterComponents")))
      entry();
    factory = Find(progid);
    if (!factory) RaiseCannotCreate(progid, library + " does not provide it");
  }
  auto object = factory();
  if (!object) RaiseCannotCreate(progid, "");
  return object;
}

ScopedHostClass::ScopedHostClass(std::string progid, ObjectFactory factory)
    : progid_(std::move(progid)) {
  RegisterHostClass(progid_, std::move(factory));
}

ScopedHostClass::~ScopedHostClass() {
  RegisterHostClass(progid_, {});
}

}  // namespace halcyra::platform
