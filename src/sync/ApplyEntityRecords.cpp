// Related entities, with the clearinghouse's and the practice's identifiers in the
// settings and the local user account of the practice. Each record is read whole
// before anything of it is written, so a record that lacks an attribute changes
// nothing.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "settings/SettingKeys.h"
#include "sync/ApplyContext.h"
#include "sync/ApplyRecords.h"
#include "sync/KeyedRows.h"
#include "sync/RecordValues.h"
#include "sync/ScramblePassword.h"

namespace halcyra::sync {
namespace {

using sync_records::Field;
using sync_records::Kind;

// EntityID first: the key.
constexpr Field kEntityFields[] = {
    {"EntityID", "EntityID", Kind::kNumber},
    {"EntityTypeID", "EntityTypeID", Kind::kNumber},
    {"IdentifierCode", "IdentifierCode", Kind::kText},
    {"Identifier", "Identifier", Kind::kText},
    {"IdentifierType", "IdentifierType", Kind::kText},
    {"ApplicationID", "ApplicationID", Kind::kText},
    {"SSN", "SSN", Kind::kText},
    {"ETIN", "ETIN", Kind::kText},
    {"StrName", "StrName", Kind::kText},
    {"LastName", "LastName", Kind::kText},
    {"FirstName", "FirstName", Kind::kText},
    {"MiddleName", "MiddleName", Kind::kText},
    {"NamePrefix", "NamePrefix", Kind::kText},
    {"NameSuffix", "NameSuffix", Kind::kText},
    {"AccountName", "AccountName", Kind::kText},
    {"ProviderTypeID", "ProviderTypeID", Kind::kText},
    {"TaxonomyCode", "TaxonomyCode", Kind::kText},
    {"AddressLine1", "AddressLine1", Kind::kText},
    {"AddressLine2", "AddressLine2", Kind::kText},
    {"City", "City", Kind::kText},
    {"State", "State", Kind::kText},
    {"Zip", "Zip", Kind::kText},
    {"Country", "Country", Kind::kText},
    {"PlanID", "PlanID", Kind::kText},
    {"SwitchID", "SwitchID", Kind::kNumberEmptyZero},
    {"BillingProviderID", "BillingProviderID", Kind::kNumberEmptyZero},
    {"EActive", "[Active]", Kind::kYesNo},
    {"PayToProviderID", "PayToProviderID", Kind::kNumberEmptyZero},
    {"ProvidesEligibility", "ProvidesEligibility", Kind::kYesNo},
};

// The practice's user account, in the order of the update statement.
constexpr Field kUserFields[] = {
    {"UName", "[Name]", Kind::kText},
    {"UPhone", "Phone", Kind::kText},
    {"UEmail", "[Email]", Kind::kText},
    {"UserTypeID", "UserTypeID", Kind::kNumber},
    {"URestrictionsList", "RestrictionsList", Kind::kText},
    {"UBlocked", "[Blocked]", Kind::kYesNo},
    {"UActive", "[Active]", Kind::kYesNo},
    {"UserExpirationDate", "UserExpirationDate", Kind::kText},
    {"UInactivityDaysCount", "InactivityDaysCount", Kind::kNumber},
    {"UIsWebUser", "IsWebUser", Kind::kYesNo},
    {"UMustChangePwd", "MustChangePwd", Kind::kYesNo},
};
constexpr Field kUserIdField{"UserID", "UserID", Kind::kNumber};

// The practice's values read from a "P" record.
struct PracticeRecord {
  std::string identifier, identifier_type, application_id, etin, extended_plan;
  std::vector<platform::database::Value> user;  // kUserFields order
  pugi::xml_node record;
};

std::string EntityColumns() {
  std::string columns;
  for (const Field& field : kEntityFields) columns += std::string(field.column) + ", ";
  return columns;
}

std::string Marks(std::size_t count) {
  std::string marks;
  for (std::size_t i = 0; i < count; ++i) marks += i == 0 ? "?" : ", ?";
  return marks;
}

class EntityWriter {
 public:
  explicit EntityWriter(ApplyContext& context)
      : context_(context),
        db_(*context.connection),
        rows_(db_, InsertSql(), UpdateSql(), "SELECT EntityID FROM Entities") {}

  void Apply(const pugi::xml_node& record, std::size_t number) {
    const char* source = context_.source;
    std::vector<platform::database::Value> values;
    values.reserve(std::size(kEntityFields) + 2);
    for (const Field& field : kEntityFields)
      values.push_back(sync_records::Convert(record, field, number, source));
    const std::string code = sync_records::Required(record, "IdentifierCode", number, source);
    const std::string identifier = sync_records::Required(record, "Identifier", number, source);
    std::unique_ptr<PracticeRecord> practice;
    if (code == "P") practice = ReadPractice(record, number);

    if (code == "C") {
      context_.settings->SetTWSetting(settings::key::kCHIdentifier, identifier);
      context_.settings->DelTWSetting(settings::key::kCHIdentifierQual);
    } else if (practice) {
      context_.settings->SetTWSetting(settings::key::kDefaultIdentifier, practice->identifier);
      context_.settings->SetTWSetting(settings::key::kDefaultIdentifierType,
                                      practice->identifier_type);
      context_.settings->SetTWSetting(settings::key::kDefaultApplicationID,
                                      practice->application_id);
      context_.settings->SetTWSetting(settings::key::kDefaultETIN, practice->etin);
      context_.settings->SetTWSetting(settings::key::kExtendedPlan, practice->extended_plan);
      WriteUser(*practice, values.front(), number);
    }

    if (rows_.IsNew(values)) {
      values.emplace_back(context_.now);
      values.emplace_back(context_.now);
      // A second record with the same key updates the row the first one added.
      rows_.Insert(values);
    } else {
      values.emplace_back(context_.now);
      rows_.Update(std::move(values));
    }
  }

 private:
  static std::string InsertSql() {
    return "INSERT INTO Entities (" + EntityColumns() + "CreationDate, LastUpdate) VALUES (" +
           Marks(std::size(kEntityFields) + 2) + ")";
  }

  static std::string UpdateSql() {
    std::string sets;
    for (std::size_t i = 1; i < std::size(kEntityFields); ++i)
      sets += std::string(kEntityFields[i].column) + " = ?, ";
    return "UPDATE Entities SET " + sets + "LastUpdate = ? WHERE EntityID = ?";
  }

  std::unique_ptr<PracticeRecord> ReadPractice(const pugi::xml_node& record, std::size_t number) {
    const char* source = context_.source;
    auto practice = std::make_unique<PracticeRecord>();
    practice->record = record;
    practice->identifier = sync_records::Required(record, "Identifier", number, source);
    practice->identifier_type = sync_records::Required(record, "IdentifierType", number, source);
    practice->application_id = sync_records::Required(record, "ApplicationID", number, source);
    practice->etin = sync_records::Required(record, "ETIN", number, source);
    practice->extended_plan = sync_records::Required(record, "ExtendedPlan", number, source);
    for (const Field& field : kUserFields)
      practice->user.push_back(sync_records::Convert(record, field, number, source));
    return practice;
  }

  void WriteUser(const PracticeRecord& practice, const platform::database::Value& entity_id,
                 std::size_t number) {
    const std::string password = ScramblePassword(context_.login_password);
    const bool found = std::stol(db_.OpenRecordset("SELECT COUNT(*) FROM Users WHERE Username = ?",
                                                   {context_.login_user})
                                     .Field(0)) > 0;
    const auto& user = practice.user;  // Name, Phone, Email, UserTypeID, RestrictionsList,
                                       // Blocked, Active, Expiration, Inactivity, Web, MustChange
    if (!found) {
      const platform::database::Value user_id =
          sync_records::Convert(practice.record, kUserIdField, number, context_.source);
      db_.Execute(
          "INSERT INTO Users (UserID, EntityID, Username, [Password], [Name], Phone, [Email], "
          "UserTypeID, RestrictionsList, [Blocked], [Active], LastUpdate, UserCreationDate, "
          "UserExpirationDate, InactivityDaysCount, IsWebUser, MustChangePwd) VALUES (?, ?, ?, "
          "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
          {user_id, entity_id, context_.login_user, password, user[0], user[1], user[2], user[3],
           user[4], user[5], user[6], context_.now, context_.now, user[7], user[8], user[9],
           user[10]});
    } else {
      db_.Execute(
          "UPDATE Users SET [Password] = ?, [Name] = ?, Phone = ?, [Email] = ?, UserTypeID = ?, "
          "RestrictionsList = ?, [Blocked] = ?, [Active] = ?, LastUpdate = ?, "
          "UserExpirationDate = ?, InactivityDaysCount = ?, IsWebUser = ?, MustChangePwd = ? "
          "WHERE Username = ?",
          {password, user[0], user[1], user[2], user[3], user[4], user[5], user[6], context_.now,
           user[7], user[8], user[9], user[10], context_.login_user});
    }
  }

  ApplyContext& context_;
  platform::database::Connection& db_;
  KeyedRows rows_;
};

}  // namespace

bool ApplyEntityRecords(ApplyContext& context, const pugi::xml_node& root, std::size_t n) {
  return ApplyEachRecord<EntityWriter>(context, root, n);
}

}  // namespace halcyra::sync
