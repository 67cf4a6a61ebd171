/*
 * Registers the CMsgBox class as a library class through the component-library macro.
 */
#include "msgbox/client/CMsgBox.h"
#include "platform/ComponentRegistry.h"

HALCYRA_COMPONENT_LIBRARY(
    halcyra::platform::RegisterLibraryClass<halcyra::msgbox::client::CMsgBox>();)
