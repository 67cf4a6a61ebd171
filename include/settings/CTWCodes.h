#pragma once

#include <string>

#include "platform/ComponentRegistry.h"

namespace halcyra::settings {

// Looks up organisation-specific code values in TanwickCodes.xml, beside the settings
// component: the organisation whose PrivOrgID equals the code (case-sensitive, first
// in the file), then its entries selected by an XPath, then one entry's value. The
// file is read anew on every call and never written; the object holds no state, so
// calls from several threads are safe.
class CTWCodes : public platform::AutomationObject {
 public:
  static constexpr const char* kProgId = "TWSettFile.CTWCodes";
  static constexpr const char* kFileName = "TanwickCodes.xml";

  // CodeParentNode selects the entries below the organisation; CodeLocationNode the
  // node holding the value within an entry (empty: the entry's own text). With a
  // CodeConditionNode, the first entry whose condition text equals CodeConditionValue
  // gives the value, and no such entry gives the empty string. Raises the parser's
  // status for a file that cannot be loaded, kOrganizationNotFound, and
  // kTanwickCodesNotWellFormed for anything else that does not fit the request.
  std::string GetTWCode(const std::string& OrgCode, const std::string& CodeParentNode,
                        const std::string& CodeLocationNode = {},
                        const std::string& CodeConditionNode = {},
                        const std::string& CodeConditionValue = {}) const;
};

}  // namespace halcyra::settings
