#pragma once

#include "platform/database/Connection.h"

namespace halcyra::setup::upgrade {

// Drops ViewRecurrings and ViewRecurringsStep1 to 7, whichever exist, and creates
// them again: the recurring claims with their parent and child claims, payers and
// patients. Raises when a view cannot be created.
void RecreateRecurringViews(platform::database::Connection& connection);

}  // namespace halcyra::setup::upgrade
