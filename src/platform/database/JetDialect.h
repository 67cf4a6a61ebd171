#pragma once

#include <string>
#include <string_view>

namespace halcyra::platform::database {

// Rewrites a statement of the Jet dialect into SQLite's: "SELECT TOP n" becomes a
// LIMIT on the same SELECT, "+" between text operands becomes "||", a bare Now
// becomes Now(), IsNull(x) becomes ((x) IS NULL) (ISNULL is an operator in
// SQLite), Left( and Right( call JetLeft and JetRight (join keywords in SQLite),
// "double-quoted" text becomes a 'single-quoted' literal, and the text columns that
// CREATE TABLE and ALTER TABLE define get COLLATE NOCASE (Jet compares text
// without regard to case).
// Names in square brackets, parameters and everything else pass through.
std::string TranslateJetSql(std::string_view sql);

}  // namespace halcyra::platform::database
