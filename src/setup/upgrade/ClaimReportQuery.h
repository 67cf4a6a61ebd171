#pragma once

#include <string_view>

#include "platform/database/Connection.h"

namespace halcyra::setup::upgrade {

// The definition of ViewClaimReportsNPI: one row per service line of every claim,
// ordered by line, with the fields of the 1500 claim form that the claim printing
// components fill in. SQLite text, with the registered Jet functions, taken by the
// build from the claims schema (data/schema/claims.sql). Names read "Last, First[,
// Middle]" for members and "First [Middle] Last" for providers; check boxes hold "X"
// or ""; every claim appears, whatever it lacks: only the lines are an inner join.
std::string_view ClaimReportQuerySql();

// Replaces the view in one transaction: a failure leaves the view as it was. Raises.
void RecreateClaimReportQuery(platform::database::Connection& connection);

}  // namespace halcyra::setup::upgrade
