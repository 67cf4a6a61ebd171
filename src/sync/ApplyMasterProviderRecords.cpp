// Master providers (billing, rendering, referring). ETINType follows the entity type
// when a provider is added and is left to the practice afterwards.
#include <string>
#include <vector>

#include "sync/ApplyContext.h"
#include "sync/ApplyRecords.h"
#include "sync/KeyedRows.h"
#include "sync/RecordValues.h"

namespace halcyra::sync {
namespace {

using sync_records::Field;
using sync_records::Kind;

// EntityID (the ProviderID) first: the key.
constexpr Field kProviderFields[] = {
    {"EntityID", "ProviderID", Kind::kNumber},
    {"Identifier", "Identifier", Kind::kText},
    {"IdentifierType", "IdentifierType", Kind::kText},
    {"ETIN", "ETIN", Kind::kText},
    {"TaxonomyCode", "TaxonomyCode", Kind::kText},
    {"EntityTypeID", "EntityTypeID", Kind::kNumber},
    {"AccountName", "[Name]", Kind::kText},
    {"LastName", "LastName", Kind::kText},
    {"FirstName", "FirstName", Kind::kText},
    {"MiddleName", "MiddleName", Kind::kText},
    {"NamePrefix", "NamePrefix", Kind::kText},
    {"NameSuffix", "NameSuffix", Kind::kText},
    {"AddressLine1", "AddressLine1", Kind::kText},
    {"AddressLine2", "AddressLine2", Kind::kText},
    {"City", "City", Kind::kText},
    {"State", "State", Kind::kText},
    {"Zip", "ZipCode", Kind::kText},
    {"Country", "Country", Kind::kText},
    {"MedicareAssignment", "MedicareAssignment", Kind::kText},
    {"IsBilling", "IsBilling", Kind::kYesNo},
    {"IsRendering", "IsRendering", Kind::kYesNo},
    {"IsReferring", "IsReferring", Kind::kYesNo},
    {"Active", "[Active]", Kind::kYesNo},
    {"NPI", "NPINumber", Kind::kText},
};

class ProviderWriter {
 public:
  explicit ProviderWriter(ApplyContext& context)
      : context_(context),
        rows_(*context.connection, InsertSql(), UpdateSql(),
              "SELECT ProviderID FROM MasterProviders") {}

  void Apply(const pugi::xml_node& record, std::size_t number) {
    std::vector<platform::database::Value> values;
    values.reserve(std::size(kProviderFields) + 2);
    for (const Field& field : kProviderFields)
      values.push_back(sync_records::Convert(record, field, number, context_.source));
    const std::string npi = sync_records::Required(record, "NPI", number, context_.source);
    const std::string entity_type =
        sync_records::Required(record, "EntityTypeID", number, context_.source);
    values.emplace_back(npi.empty() ? 0 : 1);

    if (rows_.IsNew(values)) {
      // A person's tax identifier is a Social Security Number, else an EIN.
      values.emplace_back(entity_type == "1" ? "34" : "24");
      rows_.Insert(values);
    } else {
      rows_.Update(std::move(values));
    }
  }

 private:
  static std::string InsertSql() {
    std::string columns;
    std::string marks;
    for (const Field& field : kProviderFields) {
      columns += std::string(field.column) + ", ";
      marks += "?, ";
    }
    return "INSERT INTO MasterProviders (" + columns + "UseNPI, ETINType) VALUES (" + marks +
           "?, ?)";
  }

  static std::string UpdateSql() {
    std::string sets;
    for (std::size_t i = 1; i < std::size(kProviderFields); ++i)
      sets += std::string(kProviderFields[i].column) + " = ?, ";
    return "UPDATE MasterProviders SET " + sets + "UseNPI = ? WHERE ProviderID = ?";
  }

  ApplyContext& context_;
  KeyedRows rows_;
};

}  // namespace

bool ApplyMasterProviderRecords(ApplyContext& context, const pugi::xml_node& root, std::size_t n) {
  return ApplyEachRecord<ProviderWriter>(context, root, n);
}

}  // namespace halcyra::sync
