// The classes this library registers for creation by programmatic identifier.
#include "x12utils/CUtils.h"

HALCYRA_COMPONENT_LIBRARY(halcyra::RegisterLibraryClass(halcyra::CUtils::kProgId, [] {
                            return std::make_shared<halcyra::CUtils>();
                          });)
