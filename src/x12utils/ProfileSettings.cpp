#include "x12utils/ProfileSettings.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/AutomationError.h"
#include "platform/InstallationLock.h"
#include "platform/StopPoint.h"
#include "platform/Text.h"
#include "platform/database/Connection.h"
#include "settings/SettingKeys.h"
#include "settings/X12Versions.h"
#include "x12utils/StoredControlNumber.h"

namespace halcyra::x12utils {
namespace {

std::recursive_mutex& Lock() {
  static std::recursive_mutex mutex;
  return mutex;
}

// Used only under Lock().
std::shared_ptr<settings::CTWSettFile>& Instance() {
  static std::shared_ptr<settings::CTWSettFile> instance;
  return instance;
}

// A whole number from text the way the claims application's runtime converts it:
// spaces around are allowed and a fraction rounds half to even.
std::optional<long long> WholeNumber(const std::string& text) {
  const std::string trimmed = platform::Trim(text);
  if (trimmed.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(trimmed.c_str(), &end);
  if (end != trimmed.c_str() + trimmed.size() || !std::isfinite(value)) return std::nullopt;
  if (std::fabs(value) > 9.2e18) return std::nullopt;
  return static_cast<long long>(std::nearbyint(value));
}

// The last nine characters of nine zeros followed by the text.
std::string PadToNine(const std::string& text) {
  const std::string padded = "000000000" + text;
  return padded.substr(padded.size() - 9);
}

void StoreIgnoringErrors(const std::string& key, const std::string& value) {
  try {
    SettingsFile()->SetTWSetting(key, value);
  } catch (const std::exception&) {
  }
}

std::optional<platform::database::Connection> OpenClaimsDatabase() {
  try {
    return platform::database::Connection(ConnectionString());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string Read(const std::string& key) {
  return SettingsFile()->GetTWSetting(key);
}

// The control number found by a query of one text column, when it is a number.
std::optional<long long> NumberFrom(platform::database::Connection& database, const char* sql) {
  try {
    return WholeNumber(database.OpenRecordset(sql).Field(0));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The highest control number the database has seen: on claims and batch rows, and
// in the newest interchange queued and the newest sent (their batches may have been
// generated again or deleted since). Numbers rise with every interchange, so the
// newest rows hold the highest. Kept by the database itself, this mark survives a
// settings file that is lost, restored or copied from another installation.
// The number of the newest claim document in `table` whose body names one.
std::optional<long long> NewestStoredNumber(platform::database::Connection& database,
                                            const char* table, const char* sql) {
  try {
    for (auto rows = database.OpenRecordset(sql); !rows.IsEOF(); rows.MoveNext())
      if (const std::string number =
              StoredControlNumber(database, table, std::stoll(rows.Field(0)));
          !number.empty())
        return WholeNumber(number);
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

std::optional<long long> HighWaterMark(platform::database::Connection& database) {
  // Nine digits only: the index finds the highest at once, and text that is no
  // control number is passed over.
  static const char* const kQueries[] = {
      "SELECT MAX(InterchangeControlNumber) FROM Claims WHERE InterchangeControlNumber "
      "BETWEEN '000000000' AND '999999999' AND Len(InterchangeControlNumber) = 9",
      "SELECT MAX(InterchangeControlNumber) FROM ClaimBatches WHERE InterchangeControlNumber "
      "BETWEEN '000000000' AND '999999999' AND Len(InterchangeControlNumber) = 9",
  };
  std::optional<long long> highest;
  const auto take = [&highest](std::optional<long long> number) {
    if (number && (!highest || *number > *highest)) highest = number;
  };
  for (const char* sql : kQueries) take(NumberFrom(database, sql));
  take(NewestStoredNumber(database, "Outbox",
                          "SELECT MsgID FROM Outbox WHERE DocID = 1 ORDER BY MsgID DESC"));
  take(NewestStoredNumber(database, "Message",
                          "SELECT MessageID FROM Message WHERE DocID = 1 AND IncMsg = 0 "
                          "ORDER BY MessageID DESC"));
  return highest;
}

}  // namespace

void EnsureSettingsFile() {
  std::lock_guard lock(Lock());
  if (!Instance()) Instance() = std::make_shared<settings::CTWSettFile>();
}

void ReleaseSettingsFile() {
  std::lock_guard lock(Lock());
  Instance().reset();
}

LockedSettingsFile SettingsFile() {
  std::unique_lock lock(Lock());
  if (!Instance()) platform::RaisePlatformError(platform::kObjectNotSet, "ProfileSettings");
  return LockedSettingsFile(std::move(lock), Instance());
}

std::string ConnectionString() {
  return Read(settings::key::kConnectionString);
}
std::string DefaultIdentifier() {
  return Read(settings::key::kDefaultIdentifier);
}
std::string DefaultIdentifierType() {
  return Read(settings::key::kDefaultIdentifierType);
}
std::string DefaultApplicationID() {
  return Read(settings::key::kDefaultApplicationID);
}
std::string sPassword() {
  return Read(settings::key::kPassword);
}

std::string X12VersionSetting() {
  std::lock_guard lock(Lock());
  std::string value;
  try {
    value = Read(settings::key::kX12Version);
  } catch (const std::exception&) {
    // Missing: the first choice.
  }
  if (const settings::X12VersionChoice* choice = settings::X12VersionNamed(value))
    return choice->value;
  throw platform::AutomationError(platform::kInvalidPropertyValue, "ProfileSettings",
                                  "The setting X12Version is '" + value +
                                      "'; it must be 4010 or 5010 (halcyralink configure "
                                      "--x12-version 4010|5010)");
}

long DocProcAttempts() {
  std::lock_guard lock(Lock());
  try {
    if (const auto value = WholeNumber(Read(settings::key::kDocProcAttempts));
        value && *value >= -2147483648LL && *value <= 2147483647LL)
      return static_cast<long>(*value);
  } catch (const std::exception&) {
  }
  StoreIgnoringErrors(settings::key::kDocProcAttempts, "3");
  return 3;
}

std::string CHIdentifier() {
  std::lock_guard lock(Lock());
  try {
    return Read(settings::key::kCHIdentifier);
  } catch (const std::exception&) {
  }
  StoreIgnoringErrors(settings::key::kCHIdentifier, kDefaultCHIdentifier);
  return kDefaultCHIdentifier;
}

std::string CHIdentifierQual() {
  std::lock_guard lock(Lock());
  try {
    return Read(settings::key::kCHIdentifierQual);
  } catch (const std::exception&) {
  }
  std::string qualifier;
  try {
    auto database = OpenClaimsDatabase();
    const std::string identifier = CHIdentifier();
    if (database) {
      auto rows = database->OpenRecordset("SELECT IdentifierType FROM Entities WHERE ETIN = ?",
                                          {identifier});
      qualifier = rows.Field(0);
    }
  } catch (const std::exception&) {
    // No row, or no usable database: the qualifier stays empty.
  }
  StoreIgnoringErrors(settings::key::kCHIdentifierQual, qualifier);
  return qualifier;
}

std::string InterchageControlNoIndex(bool Increment) {
  // Taking a number and storing the next one is one step for all the installation's
  // processes. The installation's lock is taken before the process's: a holder of
  // the installation's lock (the transmission) reads settings under it.
  std::optional<platform::InstallationLock> installation;
  if (Increment) installation.emplace();
  std::lock_guard lock(Lock());
  auto database = OpenClaimsDatabase();
  std::string candidate = "1";
  try {
    candidate = Read(settings::key::kInterchangeControlNoIndex);
  } catch (const std::exception&) {
  }
  candidate = PadToNine(candidate);

  // A number already carried by claims (or one that cannot be checked) is passed
  // over: the next number after the highest in the database is used instead.
  bool used = true;
  try {
    if (database) {
      auto count = database->OpenRecordset(
          "SELECT COUNT(*) FROM Claims WHERE InterchangeControlNumber = ?", {candidate});
      used = count.Field(0) != "0";
    }
  } catch (const std::exception&) {
  }
  if (used) {
    try {
      if (database) {
        auto highest = database->OpenRecordset("SELECT MAX(InterchangeControlNumber) FROM Claims");
        if (const auto number = WholeNumber(highest.Field(0)))
          candidate = PadToNine(std::to_string(*number + 1));
      }
    } catch (const std::exception&) {
    }
  }
  // Never a number at or below one the database has seen, even one no claim carries
  // any more.
  if (database) {
    const auto mark = HighWaterMark(*database);
    const auto number = WholeNumber(candidate);
    if (mark && (!number || *number <= *mark)) candidate = PadToNine(std::to_string(*mark + 1));
  }

  if (Increment) {
    if (const auto number = WholeNumber(candidate))
      StoreIgnoringErrors(settings::key::kInterchangeControlNoIndex, std::to_string(*number + 1));
    platform::StopPoint("control-number-taken");
  }
  return candidate;
}

}  // namespace halcyra::x12utils
