// The classes this library registers for creation by programmatic identifier.
#include "settings/CTWCodes.h"
#include "settings/CTWSettFile.h"

HALCYRA_COMPONENT_LIBRARY(halcyra::platform::RegisterLibraryClass<halcyra::settings::CTWSettFile>();
                          halcyra::platform::RegisterLibraryClass<halcyra::settings::CTWCodes>();)
