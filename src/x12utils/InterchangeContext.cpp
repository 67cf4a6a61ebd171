#include "x12utils/InterchangeContext.h"

#include "x12utils/mX12Utils.h"

namespace halcyra::x12utils::m837Data {

InterchangeContext::InterchangeContext() : Catalogue(mX12Utils::LoadedFieldCatalogue()) {}

}  // namespace halcyra::x12utils::m837Data
