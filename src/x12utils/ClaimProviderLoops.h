#pragma once

#include "x12utils/InterchangeContext.h"

// The providers named on the claim (2310A referring, 2310B rendering, 2310C purchased
// service, 2310D service facility) and the claim's other payer (2320, 2330A, 2330B).
namespace halcyra::x12utils::m837Data {

void BuildClaimProviderLoops(InterchangeContext& context);

}  // namespace halcyra::x12utils::m837Data
