#include "CMsgBox.h"
#include "ComponentRegistry.h"

HALCYRA_COMPONENT_LIBRARY(halcyra::RegisterLibraryClass(halcyra::_CMsgBox::kProgId, [] {
                            return std::make_shared<halcyra::CMsgBox>();
                          });)
