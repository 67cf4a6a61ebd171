// The classes this library registers for creation by programmatic identifier.
#include "connector/CFileTransfer.h"
#include "connector/CSettings.h"

HALCYRA_COMPONENT_LIBRARY(
    halcyra::platform::RegisterLibraryClass<halcyra::connector::CSettings>();
    halcyra::platform::RegisterLibraryClass<halcyra::connector::CFileTransfer>();)
