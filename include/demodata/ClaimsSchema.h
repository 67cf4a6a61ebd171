#pragma once

#include <string>
#include <string_view>

namespace halcyra::demodata {

// The claims application's tables (data/schema/claims.sql).
std::string_view ClaimsSchemaSql();

// Creates a new database file with the claims schema and no rows, private to the
// installation (platform/PrivateFiles.h). Raises when the file already exists, so an
// existing database is never touched.
void CreateClaimsDatabase(const std::string& path);

// "Data Source=<path>", the connection string the settings file carries.
std::string ConnectionStringFor(const std::string& path);

}  // namespace halcyra::demodata
