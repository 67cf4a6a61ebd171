// The classes this library registers for creation by programmatic identifier.
#include "errviewer/CErrViewer.h"

HALCYRA_COMPONENT_LIBRARY(halcyra::RegisterLibraryClass(halcyra::CErrViewer::kProgId, [] {
                            return std::make_shared<halcyra::CErrViewer>();
                          });)
