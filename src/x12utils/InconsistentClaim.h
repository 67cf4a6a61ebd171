#pragma once

#include <string>

#include "platform/AutomationError.h"
#include "x12utils/InterchangeContext.h"

namespace halcyra::x12utils::m837Data {

// Ends the batch with the inconsistent-batch error naming the current claim as
// DescribeUnjoinedClaims does ("claim 12 (CN-12): ...").
[[noreturn]] inline void RaiseInconsistentClaim(const InterchangeContext& context,
                                                const std::string& lacks) {
  const std::string number =
      context.ClaimRecordset ? context.ClaimRecordset->Field("ClaimNumber") : std::string();
  platform::RaisePlatformError(platform::kInconsistentBatch, "BuildInterchange",
                               "claim " + std::to_string(context.CurrentClaimID) +
                                   (number.empty() ? "" : " (" + number + ")") + ": " + lacks);
}

}  // namespace halcyra::x12utils::m837Data
