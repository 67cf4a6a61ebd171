#include "x12utils/BillingProviderLoops.h"

#include <cstdlib>

#include "x12utils/FieldCatalogueContent.h"
#include "x12utils/InconsistentClaim.h"
#include "x12utils/InterchangeContext.h"
#include "x12utils/ProviderIdentifiers.h"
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
  AddHL(context.Document, {"1", "", "20", "1"});
  if (!context.RenderingLoopNeeded)
    AddPRV(context.Document, {"BI", "ZZ", billing.Field("TaxonomyCode")});

  const bool use_npi = ReadsTrue(billing.Field("UseNPI"));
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
  AddNM1(context.Document, {"85", billing.Field("EntityTypeID"), billing.Field("LastName"),
                            billing.Field("FirstName"), billing.Field("MiddleName"), "",
                            billing.Field("NameSuffix"), qualifier, identifier});
  AddN3(context.Document, {billing.Field("AddressLine1"), billing.Field("AddressLine2")});
  AddN4(context.Document,
        {billing.Field("City"), billing.Field("State"), billing.Field("ZipCode")});
  AddREF(context.Document, {billing.Field("Qualifier"), billing.Field("Identifier")});
  AddREF(context.Document, {tax_qualifier, tax_identifier});
}

}  // namespace halcyra::x12utils::m837Data
