// The PostgreSQL cluster the database tests use: the test run's shared one when
// HALCYRA_TEST_POSTGRES names it (see postgres-test-cluster), else one of this
// program's own, started on first use and stopped when the program ends (also after
// failed tests).
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "DatabaseFixture.h"
#include "PostgresCluster.h"
#include "PostgresTemplate.h"

namespace {

std::unique_ptr<PostgresCluster>& Cluster() {
  static std::unique_ptr<PostgresCluster> cluster;
  return cluster;
}

class StopCluster : public ::testing::Environment {
 public:
  void TearDown() override { Cluster().reset(); }
};

[[maybe_unused]] ::testing::Environment* const kStopCluster =
    ::testing::AddGlobalTestEnvironment(new StopCluster);

PostgresCluster& TheCluster() {
  if (Cluster()) return *Cluster();
  int port = 0;
  if (const char* shared = std::getenv("HALCYRA_TEST_POSTGRES")) std::ifstream(shared) >> port;
  if (port > 0) {
    Cluster() = PostgresCluster::Attach(port);
  } else {
    Cluster() = std::make_unique<PostgresCluster>();
    PrepareTemplate(*Cluster());
  }
  return *Cluster();
}

}  // namespace

PostgresDatabase::PostgresDatabase() {
  static int databases = 0;
  // Test programs share the cluster: the process id keeps the names apart.
  name_ = "test_" + std::to_string(getpid()) + "_" + std::to_string(++databases);
  TheCluster().CreateDatabase(name_, kPostgresTemplate);
  connection_string_ = TheCluster().ConnectionString(name_);
}

PostgresDatabase::~PostgresDatabase() {
  try {
    TheCluster().DropDatabase(name_);
  } catch (...) {
    // The cluster goes at the end of the run anyway.
  }
}

std::string Impatient(const std::string& postgres_connection_string) {
  return postgres_connection_string + " options='-c lock_timeout=1'";
}

INSTANTIATE_TEST_SUITE_P(Backends, BothBackends,
                         ::testing::Values(Backend::kSqlite, Backend::kPostgres), BackendName);
