#include "demodata/ClaimsSchema.h"

#include <filesystem>

#include "platform/PrivateFiles.h"
#include "platform/database/Connection.h"
#include "platform/database/DatabaseError.h"
#include "platform/database/Transaction.h"

namespace halcyra::demodata {

void CreateClaimsDatabase(const std::string& path) {
  std::error_code error;
  if (std::filesystem::exists(path, error))
    platform::database::RaiseDatabaseError("The database '" + path + "' already exists");
  // The claims name patients: the file is the installation's only, and SQLite gives
  // its journal files the same mode.
  platform::CreatePrivateFile(path);
  platform::database::Connection::CreateDatabaseFile(path);
  platform::database::Connection connection(ConnectionStringFor(path));
  // One transaction: one sync of the file instead of one per table.
  platform::database::Transaction transaction(connection);
  connection.ExecuteScript(std::string(ClaimsSchemaSql()));
  transaction.Commit();
}

std::string ConnectionStringFor(const std::string& path) {
  return "Data Source=" + path;
}

}  // namespace halcyra::demodata
