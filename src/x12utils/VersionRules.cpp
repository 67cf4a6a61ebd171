#include "x12utils/VersionRules.h"

#include "x12utils/InterchangeContext.h"

namespace halcyra::x12utils::m837Data {
namespace {

constexpr VersionRules k4010{
    .Guide = "004010X098A1",
    .InterchangeVersion = "00401",
    .ISA11 = "U",
    .GuideInTransactionHeader = false,
    .TaxonomyQualifier = "ZZ",
    .ReferringProviderTaxonomy = true,
    .BillingProviderPayerIdentifier = true,
    .BillingProviderByNpiAndStreet = false,
    .PayToAddress = false,
    .FilingIndicatorRequired = false,
    .FacilityCodeQualifier = false,
    .AssignmentAndReleaseCodes = false,
    .DiagnosisQualifiersByDate = false,
    .OtherPayerAllowedAmount = true,
    .OtherPayerSubscriberDemographics = true,
    .OtherPayerLiabilityAmounts = false,
    .SpinalXRayAvailability = true,
    .OxygenTherapy = true,
    .AmbulanceTransportCode = true,
    .AnotherPartyCause = true,
    .ContactPhoneDigitsOnly = false,
    .OtherPayerInsuranceTypes = "",
    .FacilityEntityCode = "",
    .ProviderReferenceQualifiers = "",
};

// 005010X222A1: the billing provider is named by NPI at a street address, the
// secondary identifiers moved to the payer's loop, and several 4010 segments and
// elements are gone.
constexpr VersionRules k5010{
    .Guide = "005010X222A1",
    .InterchangeVersion = "00501",
    .ISA11 = "^",
    .GuideInTransactionHeader = true,
    .TaxonomyQualifier = "PXC",
    .ReferringProviderTaxonomy = false,
    .BillingProviderPayerIdentifier = false,
    .BillingProviderByNpiAndStreet = true,
    .PayToAddress = true,
    .FilingIndicatorRequired = true,
    .FacilityCodeQualifier = true,
    .AssignmentAndReleaseCodes = true,
    .DiagnosisQualifiersByDate = true,
    .OtherPayerAllowedAmount = false,
    .OtherPayerSubscriberDemographics = false,
    .OtherPayerLiabilityAmounts = true,
    .SpinalXRayAvailability = false,
    .OxygenTherapy = false,
    .AmbulanceTransportCode = false,
    .AnotherPartyCause = false,
    .ContactPhoneDigitsOnly = true,
    .OtherPayerInsuranceTypes = "12 13 14 15 16 41 42 43 47",
    .FacilityEntityCode = "77",
    .ProviderReferenceQualifiers = "0B 1G G2 LU",
};

}  // namespace

const VersionRules& RulesOf(X12Version version) {
  return version == X12Version::k5010 ? k5010 : k4010;
}

bool IsListedCode(std::string_view list, std::string_view code) {
  if (list.empty()) return true;
  if (code.size() != 2) return false;
  for (std::size_t at = 0; at + 2 <= list.size(); at += 3)
    if (list.substr(at, 2) == code) return true;
  return false;
}

bool SendsProviderReference(const VersionRules& rules, std::string_view qualifier) {
  return IsListedCode(rules.ProviderReferenceQualifiers, qualifier);
}

const VersionRules& RulesOf(const InterchangeContext& context) {
  return RulesOf(context.Version);
}

}  // namespace halcyra::x12utils::m837Data
