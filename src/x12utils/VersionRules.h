#pragma once

#include <string_view>

#include "x12utils/X12Version.h"

namespace halcyra::x12utils::m837Data {

struct InterchangeContext;

// Where the 837 Professional guides differ, as one row per guide: the loop builders
// are the same for both and ask the row of their interchange's guide. Constant
// tables; read from any thread.
struct VersionRules {
  std::string_view Guide;                 // GS08, and REF*87 or ST03
  std::string_view InterchangeVersion;    // ISA12
  std::string_view ISA11;                 // the standards identifier, or the repetition separator
  bool GuideInTransactionHeader;          // ST03 (else REF*87 after BHT)
  std::string_view TaxonomyQualifier;     // PRV02
  bool ReferringProviderTaxonomy;         // PRV in the referring provider's loop
  bool BillingProviderPayerIdentifier;    // the enrolment's REF in the billing provider's loop
  bool BillingProviderByNpiAndStreet;     // NPI, tax ID, street address and ZIP+4 required
  bool PayToAddress;                      // 2010AB when it differs from the billing address
  bool FilingIndicatorRequired;           // SBR09
  bool FacilityCodeQualifier;             // CLM05-2 "B"
  bool AssignmentAndReleaseCodes;         // CLM07 only A, B or C, CLM09 only I or Y; both required
  bool DiagnosisQualifiersByDate;         // ABK/ABF from 2015-10-01 on, BK/BF before
  bool OtherPayerAllowedAmount;           // 2320 AMT*B6
  bool OtherPayerSubscriberDemographics;  // 2320 DMG
  bool OtherPayerLiabilityAmounts;        // 2320 AMT*A8 and AMT*EAF
  bool SpinalXRayAvailability;            // CR212
  bool OxygenTherapy;                     // CR5
  bool AmbulanceTransportCode;            // CR103, which CR1 stands on (else on CR104)
  bool AnotherPartyCause;                 // CLM11 AP
  bool ContactPhoneDigitsOnly;            // PER TE as digits only
  // SBR05 of an other payer: only these codes (space-separated); "" for any.
  std::string_view OtherPayerInsuranceTypes;
  std::string_view FacilityEntityCode;  // NM101 of a service facility; "" for the stored one
  // Providers are named by NPI whenever they have one, and their REFs carry only these
  // secondary identifiers (space-separated); "" for by the provider's UseNPI and any REF.
  std::string_view ProviderReferenceQualifiers;
};

// Whether a provider's REF with `qualifier` is sent under `rules`.
bool SendsProviderReference(const VersionRules& rules, std::string_view qualifier);

// Whether `code` is one of a space-separated `list` of two-character codes; any code
// is when the list is empty.
bool IsListedCode(std::string_view list, std::string_view code);

const VersionRules& RulesOf(X12Version version);
const VersionRules& RulesOf(const InterchangeContext& context);

}  // namespace halcyra::x12utils::m837Data
