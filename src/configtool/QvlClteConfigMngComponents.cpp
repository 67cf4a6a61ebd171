// The classes this library registers for creation by programmatic identifier.
#include "configtool/QtConfig.h"

HALCYRA_COMPONENT_LIBRARY(
    halcyra::platform::RegisterLibraryClass(halcyra::configtool::CConfig::kProgId, [] {
      return std::make_shared<halcyra::configtool::QtConfig>();
    });)
