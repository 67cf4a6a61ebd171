#include "setup/upgrade/ClaimReportQuery.h"

#include <string>

#include "platform/database/Transaction.h"

namespace halcyra::setup::upgrade {

void RecreateClaimReportQuery(platform::database::Connection& connection) {
  platform::database::Transaction transaction(connection);
  // SQLite text as it is: the view is written in SQLite's own dialect.
  connection.ExecuteScript("DROP VIEW IF EXISTS ViewClaimReportsNPI");
  connection.ExecuteScript(std::string(ClaimReportQuerySql()));
  transaction.Commit();
}

}  // namespace halcyra::setup::upgrade
