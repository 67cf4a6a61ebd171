#pragma once

#include <filesystem>

#include "platform/database/Connection.h"

namespace halcyra::setup::upgrade {

// Imports the DMERC form definitions of a forms file: every DMERCForm element, with
// its FormField children, whose code no active form in DMERCForms has. Each form gets
// the next FormID and is written with its fields in one transaction. Values from the
// file are bound parameters; FieldID and FieldType must be whole numbers. Returns the
// number of forms imported; a missing file imports nothing. Raises on an unreadable
// file or a failing form, after rolling that form back (forms before it stay).
int ImportDMERCFormsFile(platform::database::Connection& connection,
                         const std::filesystem::path& forms_file);

}  // namespace halcyra::setup::upgrade
