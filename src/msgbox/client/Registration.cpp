#include "msgbox/client/CMsgBox.h"
#include "platform/ComponentRegistry.h"

HALCYRA_COMPONENT_LIBRARY(halcyra::RegisterLibraryClass(halcyra::_CMsgBox::kProgId, [] {
                            return std::make_shared<halcyra::CMsgBox>();
                          });)
