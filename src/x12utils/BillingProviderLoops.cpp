#include "x12utils/BillingProviderLoops.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "x12utils/FieldCatalogueContent.h"
#include "x12utils/InconsistentClaim.h"
#include "x12utils/InterchangeContext.h"
#include "x12utils/ProviderIdentifiers.h"
#include "x12utils/VersionRules.h"
#include "x12utils/X12Conversions.h"
#include "x12utils/mCreateFileFunctions.h"
#include "x12utils/mX12Utils.h"

namespace halcyra::x12utils::m837Data {

using namespace mCreateFileFunctions;

namespace {

// The tax identifier's REF qualifier when the national identifier names the provider.
std::string TaxQualifier(const std::string& etin_type) {
  if (etin_type == "24") return "EI";
  if (etin_type == "34") return "SY";
  return etin_type;
}

// Letters and digits only, upper case: "P.O. Box 12" reads "POBOX12".
std::string Squeezed(const std::string& text) {
  std::string squeezed;
  for (const char c : text)
    if (std::isalnum(static_cast<unsigned char>(c)) != 0)
      squeezed += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return squeezed;
}

bool IsPostOfficeBox(const std::string& address) {
  const std::string squeezed = Squeezed(address);
  return squeezed.starts_with("POBOX") || squeezed.starts_with("POSTOFFICEBOX") ||
         squeezed.starts_with("PMB") ||
         (squeezed.starts_with("BOX") && squeezed.size() > 3 &&
          std::isdigit(static_cast<unsigned char>(squeezed[3])) != 0);
}

bool IsDigits(const std::string& text, std::size_t length) {
  return text.size() == length && std::all_of(text.begin(), text.end(), [](char c) {
           return std::isdigit(static_cast<unsigned char>(c)) != 0;
         });
}

// A 5010 billing provider is named by its NPI, with its tax identifier, at a street
// address whose ZIP code has nine digits; a claim without them is not sent.
void CheckBillingProvider(const InterchangeContext& context,
                          const platform::database::Recordset& billing,
                          const std::string& tax_qualifier) {
  const std::string npi = Trim(billing.Field("NPINumber"));
  if (!IsDigits(npi, 10))
    RaiseInconsistentClaim(context, "the billing provider's NPI (MasterProviders NPINumber) '" +
                                        npi + "' is not ten digits");
  if ((tax_qualifier != "EI" && tax_qualifier != "SY") || IsBlank(billing.Field("ETIN")))
    RaiseInconsistentClaim(context,
                           "the billing provider's tax identifier (MasterProviders ETIN with "
                           "EtinType 24 or 34) is missing");
  const std::string street = billing.Field("AddressLine1");
  if (IsBlank(street) || IsPostOfficeBox(street))
    RaiseInconsistentClaim(context,
                           "the billing provider's street address (MasterProviders "
                           "AddressLine1) is missing or a post office box: '" +
                               street + "'");
  if (!IsDigits(Squeezed(billing.Field("ZipCode")), 9))
    RaiseInconsistentClaim(context, "the billing provider's ZIP code (MasterProviders ZipCode) '" +
                                        billing.Field("ZipCode") + "' does not have nine digits");
}

// 2010AB, only when payments go to another address than the billing provider's.
void WritePayToAddress(InterchangeContext& context, const platform::database::Recordset& billing) {
  const std::string street = billing.Field("PayToAddressLine1");
  if (IsBlank(street)) return;
  const bool same =
      Squeezed(street) == Squeezed(billing.Field("AddressLine1")) &&
      Squeezed(billing.Field("PayToAddressLine2")) == Squeezed(billing.Field("AddressLine2")) &&
      Squeezed(billing.Field("PayToCity")) == Squeezed(billing.Field("City")) &&
      Squeezed(billing.Field("PayToZipCode")) == Squeezed(billing.Field("ZipCode"));
  if (same) return;
  AddNM1(context.Document, {"87", billing.Field("EntityTypeID"), "@"});
  AddN3(context.Document, {street, billing.Field("PayToAddressLine2")});
  AddN4(context.Document, {billing.Field("PayToCity"), billing.Field("PayToState"),
                           Squeezed(billing.Field("PayToZipCode"))});
}

}  // namespace

X12Values ContactNumbers(const std::string& Phone, const std::string& Email) {
  const std::string phone = PhoneDigits(Phone);
  if (!phone.empty()) {
    if (!IsBlank(Email)) return {"TE", phone, "EM", Email};
    return {"TE", phone, "", ""};
  }
  if (!Email.empty()) return {"EM", Email, "", ""};
  return {"", "", "", ""};
}

bool IsRenderingLoopNeeded(const InterchangeContext& context,
                           const platform::database::Recordset& billing) {
  const platform::database::Recordset& claim = *context.ClaimRecordset;
  const bool same_identifier =
      mX12Utils::FieldValue(context, "v2310B_NM109") == billing.Field("ETIN") ||
      claim.Field("RenProvNPINumber") == billing.Field("NPINumber");
  const bool same_person = same_identifier && billing.Field("EntityTypeID") == "1" &&
                           ReadsTrue(claim.Field("SameBillRendID")) &&
                           ReadsTrue(claim.Field("SameBillRendPI"));
  return !same_person;
}

void WriteBillingProviderLevel(InterchangeContext& context,
                               const platform::database::Recordset& billing) {
  const VersionRules& rules = RulesOf(context);
  AddHL(context.Document, {"1", "", "20", "1"});
  if (!context.RenderingLoopNeeded)
    AddPRV(context.Document,
           {"BI", std::string(rules.TaxonomyQualifier), billing.Field("TaxonomyCode")});

  const bool by_npi = rules.BillingProviderByNpiAndStreet;
  const bool use_npi = by_npi || ReadsTrue(billing.Field("UseNPI"));
  const std::string etin_type = billing.Field("EtinType");
  std::string qualifier = etin_type;
  std::string identifier = billing.Field("ETIN");
  std::string tax_qualifier;
  std::string tax_identifier;
  if (use_npi) {
    qualifier = "XX";
    identifier = billing.Field("NPINumber");
    tax_qualifier = TaxQualifier(etin_type);
    tax_identifier = billing.Field("ETIN");
  }
  RequireName(context, billing.Field("LastName"),
              "the billing provider's last name (MasterProviders LastName)");
  if (by_npi) CheckBillingProvider(context, billing, tax_qualifier);
  AddNM1(context.Document, {"85", billing.Field("EntityTypeID"), billing.Field("LastName"),
                            billing.Field("FirstName"), billing.Field("MiddleName"), "",
                            billing.Field("NameSuffix"), qualifier, identifier});
  AddN3(context.Document, {billing.Field("AddressLine1"), billing.Field("AddressLine2")});
  AddN4(context.Document, {billing.Field("City"), billing.Field("State"),
                           by_npi ? Squeezed(billing.Field("ZipCode")) : billing.Field("ZipCode")});
  if (rules.BillingProviderPayerIdentifier)
    AddREF(context.Document, {billing.Field("Qualifier"), billing.Field("Identifier")});
  AddREF(context.Document, {tax_qualifier, tax_identifier});
  if (rules.PayToAddress) WritePayToAddress(context, billing);
}

}  // namespace halcyra::x12utils::m837Data
