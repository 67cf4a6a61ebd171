// The classes this library registers for creation by programmatic identifier.
#include "sync/CSyncData.h"
#include "sync/CSyncDataInt.h"

HALCYRA_COMPONENT_LIBRARY(
    halcyra::RegisterLibraryClass(halcyra::CSyncData::kProgId,
                                  [] { return std::make_shared<halcyra::CSyncData>(); });
    halcyra::RegisterLibraryClass(halcyra::CSyncDataInt::kProgId,
                                  [] { return std::make_shared<halcyra::CSyncDataInt>(); });)
