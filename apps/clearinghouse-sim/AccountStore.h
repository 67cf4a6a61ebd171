#pragma once

#include <map>
#include <string>

namespace clearinghouse_sim {

// The clearinghouse's accounts, kept in "accounts.txt" in the state folder: one line
// per account, name, a tab and a salted PBKDF2-SHA256 hash of the password. Not
// thread-safe; the server serialises access.
class AccountStore {
 public:
  explicit AccountStore(std::string path);

  // Account names are letters, digits and ". _ - @"; anything else is refused.
  static bool ValidName(const std::string& name);

  bool Exists(const std::string& name) const { return hashes_.count(name) != 0; }
  bool Verify(const std::string& name, const std::string& password) const;
  // Creates the account or replaces its password, and rewrites the file.
  void SetPassword(const std::string& name, const std::string& password);

 private:
  void Save() const;

  std::string path_;
  std::map<std::string, std::string> hashes_;
};

}  // namespace clearinghouse_sim
