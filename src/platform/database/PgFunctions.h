#pragma once

namespace halcyra::platform::database {

// The SQL that installs what the PostgreSQL dialect relies on in a database: the
// citext extension (text compared without regard to case), the jet.yesno domain and
// the Jet functions in the jet schema. Safe to run again; a connection runs it when
// its database lacks them.
extern const char* const kPgJetFunctions;
// What jet.functions_level() answers once kPgJetFunctions has run; raised whenever the
// functions change, so that databases installed before get them again.
inline constexpr int kPgJetFunctionsLevel = 2;

}  // namespace halcyra::platform::database
