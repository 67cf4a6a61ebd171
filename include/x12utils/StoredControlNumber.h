#pragma once

#include <string>
#include <string_view>

#include "platform/database/Connection.h"

namespace halcyra::x12utils {

// The interchange control number (ISA13) of a claim document kept in the Outbox or
// Message table, read from where its interchange starts: a body of a large batch
// is tens of megabytes, and only its first kilobyte is needed. "" when the start of
// the body names none (another kind of document, or no such row). `table` is
// "Outbox" or "Message" (the program's own names, never outside input) and `row` the
// row's MsgID or MessageID. Works on the caller's connection; not thread-safe.
std::string StoredControlNumber(platform::database::Connection& connection, std::string_view table,
                                long long row);

}  // namespace halcyra::x12utils
