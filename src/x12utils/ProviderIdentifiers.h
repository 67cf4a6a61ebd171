#pragma once

#include <string>

// How a referring or ordering provider is identified in its NM1 and REF.
namespace halcyra::x12utils::m837Data {

struct VersionRules;

struct ProviderIdentifiers {
  std::string NM108;
  std::string NM109;
  std::string REF01;
  std::string REF02;
};

// With the national identifier: XX and the NPI, the tax identifier in the REF ("EI"
// for code 24, "SY" for 34). Without it, codes 24 and 34 name the provider in NM1;
// any other code goes into the REF.
ProviderIdentifiers IdentifyProvider(const std::string& code, const std::string& identifier,
                                     const std::string& npi, bool use_npi);

// IdentifyProvider as the guide of `rules` has it: where providers go by NPI, the NPI
// when there is one, and a REF only of the qualifiers the guide keeps.
ProviderIdentifiers IdentifyProviderFor(const VersionRules& rules, const std::string& code,
                                        const std::string& identifier, const std::string& npi,
                                        bool use_npi);

// Yes/no and comparison values read "True"/"False" or as numbers; NULL is false.
bool ReadsTrue(const std::string& text);

}  // namespace halcyra::x12utils::m837Data
