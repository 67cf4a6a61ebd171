// The classes this library registers for creation by programmatic identifier.
#include "errviewer/CErrViewer.h"

HALCYRA_COMPONENT_LIBRARY(
    halcyra::platform::RegisterLibraryClass<halcyra::errviewer::CErrViewer>();)
