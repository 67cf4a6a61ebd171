// The classes this library registers for creation by programmatic identifier.
#include "sync/CReceiveFiles.h"
#include "sync/CSyncData.h"
#include "sync/CSyncDataInt.h"

HALCYRA_COMPONENT_LIBRARY(halcyra::platform::RegisterLibraryClass<halcyra::sync::CSyncData>();
                          halcyra::platform::RegisterLibraryClass<halcyra::sync::CReceiveFiles>();
                          halcyra::platform::RegisterLibraryClass<halcyra::sync::CSyncDataInt>();)
