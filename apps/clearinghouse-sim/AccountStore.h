#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

namespace clearinghouse_sim {

// The clearinghouse's accounts, kept in "accounts.txt" in the state folder: one line
// per account, name, a tab and a salted PBKDF2-SHA256 hash of the password.
// Thread-safe. A password verified once is remembered for a short time (as a keyed
// digest, never in clear), so a busy client does not pay the deliberately slow hash
// on every request; a password change forgets it at once.
class AccountStore {
 public:
  explicit AccountStore(std::string path);

  // Account names are letters, digits and ". _ - @"; anything else is refused.
  static bool ValidName(const std::string& name);

  bool Exists(const std::string& name) const;
  bool Verify(const std::string& name, const std::string& password) const;
  // Creates the account or replaces its password, and rewrites the file (durably).
  void SetPassword(const std::string& name, const std::string& password);

  // How long a verified password is remembered.
  static constexpr std::chrono::seconds kRememberFor{60};

 private:
  struct Remembered {
    std::string digest;
    std::chrono::steady_clock::time_point until;
  };

  std::string Digest(const std::string& name, const std::string& password) const;
  void Save() const;

  std::string path_;
  std::string cache_key_;            // random per process
  mutable std::shared_mutex mutex_;  // guards hashes_ and the file
  std::map<std::string, std::string> hashes_;
  mutable std::mutex cache_mutex_;
  mutable std::unordered_map<std::string, Remembered> verified_;
};

}  // namespace clearinghouse_sim
