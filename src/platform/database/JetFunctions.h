#pragma once

struct sqlite3;

namespace halcyra::platform::database {

// Registers the Jet functions the claims statements use, with Jet's meanings:
// Format, IIf, Len, Trim, LTrim, RTrim, CStr, Chr, Day, Month, Year,
// DateDiff, Date, Now, and the small text helpers UCase, LCase, Left, Right, Mid, Nz.
// NULL passes through as Jet passes it (Len(Null) is Null); Format of Null is "".
// IsNull is rewritten into IS NULL by the dialect translation.
void RegisterJetFunctions(sqlite3* handle);

}  // namespace halcyra::platform::database
