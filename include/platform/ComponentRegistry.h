#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/AutomationError.h"

namespace halcyra::platform {

// Base of every public class that can be created by programmatic identifier.
class AutomationObject {
 public:
  virtual ~AutomationObject() = default;
};

using ObjectFactory = std::function<std::shared_ptr<AutomationObject>()>;

// A host's own implementation (a console message window, a fake in a test). Host
// registrations win over library classes; an empty factory removes the registration.
void RegisterHostClass(const std::string& progid, ObjectFactory factory);

// Called by a library for each of its classes when it loads.
void RegisterLibraryClass(const std::string& progid, ObjectFactory factory);

// The same for a class with a default constructor, under its own kProgId.
template <class Class>
void RegisterLibraryClass() {
  RegisterLibraryClass(Class::kProgId, [] { return std::make_shared<Class>(); });
}

// Creates the object registered for a programmatic identifier, looking at host
// registrations, then classes of loaded libraries, then components.reg beside the
// platform library. Raises error 429 when nobody provides the identifier.
std::shared_ptr<AutomationObject> CreateObject(const std::string& progid);

// CreateObject, then the interface the caller needs; a class that does not
// implement it raises a type mismatch.
template <class Interface>
std::shared_ptr<Interface> CreateObjectAs(const std::string& progid) {
  auto object = CreateObject(progid);
  auto typed = std::dynamic_pointer_cast<Interface>(object);
  if (!typed) RaisePlatformError(kTypeMismatch, "CreateObject", progid);
  return typed;
}

// Path of the registration file the registry reads.
std::string ComponentRegistryPath();

// RAII host registration for tests and hosts that replace a class for a while.
class ScopedHostClass {
 public:
  ScopedHostClass(std::string progid, ObjectFactory factory);
  ~ScopedHostClass();
  ScopedHostClass(const ScopedHostClass&) = delete;
  ScopedHostClass& operator=(const ScopedHostClass&) = delete;

 private:
  std::string progid_;
};

}  // namespace halcyra::platform

// Each component library lists its classes once with this macro. They register when
// the library loads, and again through the exported entry the registry calls after
// loading a library from components.reg.
#define HALCYRA_COMPONENT_LIBRARY(registrations)                                       \
  namespace {                                                                          \
  void HalcyraRegisterThisLibrary() {                                                  \
    registrations                                                                      \
  }                                                                                    \
  const bool halcyra_library_registered = (HalcyraRegisterThisLibrary(), true);        \
  }                                                                                    \
  extern "C" __attribute__((visibility("default"))) void HalcyraRegisterComponents() { \
    HalcyraRegisterThisLibrary();                                                      \
  }
