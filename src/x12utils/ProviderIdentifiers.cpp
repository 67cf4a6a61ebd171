#include "x12utils/ProviderIdentifiers.h"
#include "x12utils/VersionRules.h"

#include <cstdlib>

#include "x12utils/X12Conversions.h"

namespace halcyra::x12utils::m837Data {

ProviderIdentifiers IdentifyProvider(const std::string& code, const std::string& identifier,
                                     const std::string& npi, bool use_npi) {
  if (use_npi) {
    const std::string qualifier = code == "24" ? "EI" : code == "34" ? "SY" : code;
    return {"XX", npi, qualifier, identifier};
  }
  if (code == "24" || code == "34") return {code, identifier, "", ""};
  return {"", "", code, identifier};
}

ProviderIdentifiers IdentifyProviderFor(const VersionRules& rules, const std::string& code,
                                        const std::string& identifier, const std::string& npi,
                                        bool use_npi) {
  if (rules.ProviderReferenceQualifiers.empty())
    return IdentifyProvider(code, identifier, npi, use_npi);
  ProviderIdentifiers id;
  if (!IsBlank(npi)) id = {"XX", npi, "", ""};
  if (SendsProviderReference(rules, code)) {
    id.REF01 = code;
    id.REF02 = identifier;
  }
  return id;
}

bool ReadsTrue(const std::string& text) {
  const std::string value = Trim(text);
  return value == "True" || (!value.empty() && value != "False" && std::atof(value.c_str()) != 0);
}

}  // namespace halcyra::x12utils::m837Data
