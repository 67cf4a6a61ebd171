#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/AutomationError.h"
#include "platform/database/Connection.h"

namespace halcyra::setup::upgrade {

// One run of the claims database upgrade that the service pack installer performs
// after replacing the components: open the database, bring its schema to the level
// the new components expect, recreate the claim report query, import the DMERC form
// definitions shipped with the service pack, close.
//
// Errors never escape: the first one becomes the pending error and stays so, and
// every later schema step is skipped while one is pending. The installer's own
// steps share the same pending error through SetPendingError. Each schema step runs
// in its own transaction, so a step that fails leaves the database as it was before
// that step; a step whose probe finds it done changes nothing, so a second run on an
// upgraded database changes no row (the facility priorities are set to the values
// they already have).
//
// The object owns its database connection (closed by Close or when the object ends).
// Not thread-safe: one object belongs to one thread.
class DatabaseUpgrade {
 public:
  DatabaseUpgrade();
  ~DatabaseUpgrade();
  DatabaseUpgrade(const DatabaseUpgrade&) = delete;
  DatabaseUpgrade& operator=(const DatabaseUpgrade&) = delete;

  // Opens the claims database named by the connection string (the settings file's
  // ConnectionString). When the settings file in use was found in the user's
  // VirtualStore copy (a folder of settings_path is named VirtualStore, in any letter
  // case), the database is taken from the same copy, "<LocalAppData>/VirtualStore"
  // followed by the database's absolute path, when there is one there. A missing
  // database file is an error: no empty database is created. Runs whatever is
  // pending; its own error becomes pending only when none is.
  void OpenDatabase(const std::string& connection_string, const std::string& settings_path);

  // The numbered schema steps, each after its probe, while no error is pending.
  void UpgradeSchema();

  // Recreates the claim report query ViewClaimReportsNPI (a view). Its errors are
  // not kept; a failure leaves the query as it was. The installer calls it only
  // while no error is pending.
  void CreateStoredQuery();

  // Imports the DMERC forms of the forms file ("MedoraDMERCForms.xml"): each form
  // whose code no active form has, under a new FormID, with its fields, one
  // transaction per form. A missing file imports nothing and is no error. The first
  // error stops the import (that form is rolled back) and becomes pending when none
  // is. Runs whatever is pending: the installer decides whether to call it.
  void ImportDMERCForms(const std::filesystem::path& forms_file);

  // Closes the database connection; an open transaction is rolled back.
  void Close();

  bool ErrorPending() const;
  const std::optional<platform::AutomationError>& PendingError() const;
  // Keeps the error only when none is pending yet: the first error is the one shown.
  void SetPendingError(platform::AutomationError error);

  // The open connection, for the installer's later steps and for tests.
  platform::database::Connection& Database();

 private:
  platform::database::Connection connection_;
  std::optional<platform::AutomationError> pending_error_;
};

}  // namespace halcyra::setup::upgrade
