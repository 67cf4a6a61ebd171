// The classes this library registers for creation by programmatic identifier.
#include "connector/CSettings.h"

HALCYRA_COMPONENT_LIBRARY(halcyra::platform::RegisterLibraryClass<halcyra::connector::CSettings>();)
