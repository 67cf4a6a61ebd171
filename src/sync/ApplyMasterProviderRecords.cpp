// Master providers (billing, rendering, referring). ETINType follows the entity type
// when a provider is added and is left to the practice afterwards.
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "sync/ApplyContext.h"
#include "sync/ApplyTransaction.h"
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
  explicit ProviderWriter(ApplyContext& context) : context_(context), db_(*context.connection) {
    const std::size_t count = std::size(kProviderFields);
    std::string columns;
    std::string marks;
    std::string sets;
    for (std::size_t i = 0; i < count; ++i) {
      columns += std::string(kProviderFields[i].column) + ", ";
      marks += "?, ";
      if (i > 0) sets += std::string(kProviderFields[i].column) + " = ?, ";
    }
    insert_ = std::make_unique<platform::database::Statement>(
        db_.Prepare("INSERT INTO MasterProviders (" + columns + "UseNPI, ETINType) VALUES (" +
                    marks + "?, ?)"));
    update_ = std::make_unique<platform::database::Statement>(
        db_.Prepare("UPDATE MasterProviders SET " + sets + "UseNPI = ? WHERE ProviderID = ?"));
    // The snapshot the lookups filter: taken once, before the records are read.
    for (auto rows = db_.OpenRecordset("SELECT ProviderID FROM MasterProviders"); !rows.IsEOF();
         rows.MoveNext())
      known_.insert(std::stoll(rows.Field(0)));
  }

  void Apply(const pugi::xml_node& record, std::size_t number) {
    std::vector<platform::database::Value> values;
    values.reserve(std::size(kProviderFields) + 2);
    for (const Field& field : kProviderFields)
      values.push_back(sync_records::Convert(record, field, number, context_.source));
    const std::string npi = sync_records::Required(record, "NPI", number, context_.source);
    const std::string entity_type =
        sync_records::Required(record, "EntityTypeID", number, context_.source);
    values.emplace_back(npi.empty() ? 0 : 1);

    const long long id = std::get<std::int64_t>(values.front().Get());
    if (known_.count(id) == 0) {
      // A person's tax identifier is a Social Security Number, else an EIN.
      values.emplace_back(entity_type == "1" ? "34" : "24");
      insert_->Execute(values);
      known_.insert(id);
    } else {
      platform::database::Value key = values.front();
      values.erase(values.begin());
      values.push_back(std::move(key));
      update_->Execute(values);
    }
  }

 private:
  ApplyContext& context_;
  platform::database::Connection& db_;
  std::unique_ptr<platform::database::Statement> insert_;
  std::unique_ptr<platform::database::Statement> update_;
  std::unordered_set<long long> known_;
};

}  // namespace

bool ApplyMasterProviderRecords(ApplyContext& context, const pugi::xml_node& root, std::size_t n) {
  return ApplyTransaction::Run(*context.connection, [&] {
    ProviderWriter writer(context);
    std::size_t k = 0;
    for (pugi::xml_node record = root.first_child(); record; record = record.next_sibling()) {
      writer.Apply(record, ++k);
      bool cancel = false;
      context.progress(static_cast<double>(k) * 100.0 / static_cast<double>(n), cancel);
      if (cancel) return false;
    }
    return true;
  });
}

}  // namespace halcyra::sync
