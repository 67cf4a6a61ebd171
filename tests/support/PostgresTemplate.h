#pragma once

// The template every test database of a PostgreSQL cluster is copied from: it holds
// the Jet functions, installed once by the first connection.

#include <string>

#include "PostgresCluster.h"
#include "platform/database/Connection.h"

inline constexpr const char* kPostgresTemplate = "jet_template";

inline void PrepareTemplate(const PostgresCluster& cluster) {
  cluster.CreateDatabase(kPostgresTemplate);
  halcyra::platform::database::Connection(cluster.ConnectionString(kPostgresTemplate)).Close();
}
