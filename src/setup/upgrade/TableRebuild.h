#pragma once

#include <string>

#include "platform/database/Connection.h"

namespace halcyra::setup::upgrade {

// Changes the declared type of one column the way SQLite allows it: a new table with
// the changed definition, every row copied, the old table dropped, the new one
// renamed, and the table's indexes and triggers created again. The column keeps its
// other constraints (NOT NULL, DEFAULT, collation); a new text type compares without
// regard to case, as every text column does. Views that name the table keep working.
// Runs inside the caller's transaction, which must be open.
//
// Returns false, changing nothing, when the column already has the type (letter case
// aside). Raises for a missing table or column and for any failing statement.
bool AlterColumnType(platform::database::Connection& connection, const std::string& table,
                     const std::string& column, const std::string& type);

}  // namespace halcyra::setup::upgrade
