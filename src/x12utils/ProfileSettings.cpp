#include "x12utils/ProfileSettings.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/AutomationError.h"
#include "platform/database/Connection.h"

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
  const auto begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return std::nullopt;
  const std::string trimmed = text.substr(begin, text.find_last_not_of(' ') - begin + 1);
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
  return Read("ConnectionString");
}
std::string DefaultIdentifier() {
  return Read("DefaultIdentifier");
}
std::string DefaultIdentifierType() {
  return Read("DefaultIdentifierType");
}
std::string DefaultApplicationID() {
  return Read("DefaultApplicationID");
}
std::string sPassword() {
  return Read("sPassword");
}

long DocProcAttempts() {
  std::lock_guard lock(Lock());
  try {
    if (const auto value = WholeNumber(Read("DocProcAttempts"));
        value && *value >= -2147483648LL && *value <= 2147483647LL)
      return static_cast<long>(*value);
  } catch (const std::exception&) {
  }
  StoreIgnoringErrors("DocProcAttempts", "3");
  return 3;
}

std::string CHIdentifier() {
  std::lock_guard lock(Lock());
  try {
    return Read("CHIdentifier");
  } catch (const std::exception&) {
  }
  StoreIgnoringErrors("CHIdentifier", kDefaultCHIdentifier);
  return kDefaultCHIdentifier;
}

std::string CHIdentifierQual() {
  std::lock_guard lock(Lock());
  try {
    return Read("CHIdentifierQual");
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
  StoreIgnoringErrors("CHIdentifierQual", qualifier);
  return qualifier;
}

std::string InterchageControlNoIndex(bool Increment) {
  std::lock_guard lock(Lock());
  auto database = OpenClaimsDatabase();
  std::string candidate = "1";
  try {
    candidate = Read("InterchageControlNoIndex");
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

  if (Increment) {
    if (const auto number = WholeNumber(candidate))
      StoreIgnoringErrors("InterchageControlNoIndex", std::to_string(*number + 1));
  }
  return candidate;
}

}  // namespace halcyra::x12utils
