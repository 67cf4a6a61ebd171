#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/database/Connection.h"

namespace halcyra::setup::upgrade {

// One numbered step of the schema upgrade. The probe is a query that fails while
// the step's change is missing; a step without one runs every time and is written so
// that running it again changes nothing.
struct SchemaStep {
  int number;
  std::string probe;
  // The step's statements, run inside the step's transaction; raises on the first
  // failing one.
  std::function<void(platform::database::Connection&)> apply;
};

// The steps in the order they run.
const std::vector<SchemaStep>& SchemaSteps();

// Runs one upgrade statement. "ALTER TABLE t ALTER COLUMN c type [NULL]", which
// SQLite has no statement for, rebuilds the table (TableRebuild.h); any other
// statement runs as it is.
void RunUpgradeStatement(platform::database::Connection& connection, const std::string& sql);

}  // namespace halcyra::setup::upgrade
