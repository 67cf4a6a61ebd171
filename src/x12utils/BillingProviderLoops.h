#pragma once

#include <string>

#include "platform/database/Recordset.h"
#include "x12utils/InterchangeContext.h"
#include "x12utils/X12Value.h"

// The transaction header's contact and the billing provider's level (2000A, 2010AA).
namespace halcyra::x12utils::m837Data {

// PER03..PER06 from a phone (cleaned of "-", "(", ")" and spaces) and an e-mail
// address: TE and EM when both are there, EM alone without a phone.
X12Values ContactNumbers(const std::string& Phone, const std::string& Email);

// False only when the billing provider is the context's current claim's rendering
// person under the same enrolment; `billing` is the billing provider query's row.
bool IsRenderingLoopNeeded(const InterchangeContext& context,
                           const platform::database::Recordset& billing);

// HL 1, PRV (when the context needs no rendering loop), NM1*85, N3, N4 and the two
// REFs.
void WriteBillingProviderLevel(InterchangeContext& context,
                               const platform::database::Recordset& billing);

}  // namespace halcyra::x12utils::m837Data
