#include "SampleComponent.h"

namespace {
class SampleComponent : public ISampleComponent {
 public:
  std::string Greeting() const override { return "loaded on demand"; }
};
}  // namespace

HALCYRA_COMPONENT_LIBRARY(halcyra::RegisterLibraryClass("HalcyraTest.CSample", [] {
                            return std::make_shared<SampleComponent>();
                          });)
