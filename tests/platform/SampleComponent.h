#pragma once

#include <string>

#include "platform/ComponentRegistry.h"

// Interface of a component that the registry test loads through components.reg only.
class ISampleComponent : public halcyra::platform::AutomationObject {
 public:
  static constexpr const char* kProgId = "HalcyraTest.CSample";

  virtual std::string Greeting() const = 0;
};
