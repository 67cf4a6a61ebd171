#pragma once

#include <initializer_list>
#include <string>

#include "platform/AutomationError.h"
#include "x12utils/InterchangeContext.h"
#include "x12utils/X12Characters.h"
#include "x12utils/X12Conversions.h"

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

// A loop is named by its NM1, which is left out when its name (NM103) has nothing X12
// can carry once cleaned (only letters outside the character sets, only delimiters,
// blank): the loop's other segments would then fall under the loop before. Such a
// claim is inconsistent; `what` names the name ("the subscriber's last name
// (InsuredLastName)").
inline bool CarriesNothing(const std::string& value) {
  return IsCleanX12Value(value) ? IsBlank(value) : CleanX12Value(value).empty();
}
inline void RequireName(const InterchangeContext& context, const std::string& name,
                        const std::string& what) {
  if (CarriesNothing(name))
    RaiseInconsistentClaim(context, what + " has no character X12 can carry");
}
// The same for a loop that is left out whole when it has no name, and so needs one
// only when it carries something else (an address, an identifier).
inline void RequireNameOf(const InterchangeContext& context, const std::string& name,
                          std::initializer_list<std::string> others, const std::string& what) {
  if (!CarriesNothing(name)) return;
  for (const std::string& other : others)
    if (!CarriesNothing(other))
      RaiseInconsistentClaim(context, what + " has no character X12 can carry, but '" +
                                          CleanX12Value(other) + "' is to be sent under it");
}

// A value a segment cannot do without, such as a demographic segment's birth date.
inline void RequireValue(const InterchangeContext& context, const std::string& value,
                         const std::string& what) {
  if (IsBlank(value)) RaiseInconsistentClaim(context, what + " is missing");
}

}  // namespace halcyra::x12utils::m837Data
