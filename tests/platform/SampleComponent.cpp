/*
 * Supplies the class the registry test creates by identifier: HALCYRA_COMPONENT_LIBRARY maps
 * ISampleComponent::kProgId to a factory that makes a new SampleComponent on each call.
 */
#include "SampleComponent.h"

namespace {
class SampleComponent : public ISampleComponent {
 public:
  std::string Greeting() const override { return "loaded on demand"; }
};
}  // namespace

HALCYRA_COMPONENT_LIBRARY(halcyra::platform::RegisterLibraryClass(ISampleComponent::kProgId, [] {
                            return std::make_shared<SampleComponent>();
                          });)
