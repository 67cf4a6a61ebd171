// The classes this library registers for creation by programmatic identifier.
#include "connector/CFileTransfer.h"
#include "connector/CSettings.h"

HALCYRA_COMPONENT_LIBRARY(
    halcyra::RegisterLibraryClass(halcyra::CSettings::kProgId,
                                  [] { return std::make_shared<halcyra::CSettings>(); });
    halcyra::RegisterLibraryClass(halcyra::CFileTransfer::kProgId,
                                  [] { return std::make_shared<halcyra::CFileTransfer>(); });)
