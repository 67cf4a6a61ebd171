// The classes this library registers for creation by programmatic identifier.
#include "x12utils/CUtils.h"

HALCYRA_COMPONENT_LIBRARY(halcyra::platform::RegisterLibraryClass<halcyra::x12utils::CUtils>();)
