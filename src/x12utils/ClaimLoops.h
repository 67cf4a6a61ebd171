#pragma once

#include "x12utils/InterchangeContext.h"

// The subscriber level (2000B, 2010BA, 2010BB), the patient level when the patient
// is not the subscriber (2000C, 2010CA) and the claim information (2300).
namespace halcyra::x12utils::m837Data {

void BuildSubscriberPatientAndClaimLoops(InterchangeContext& context);

}  // namespace halcyra::x12utils::m837Data
