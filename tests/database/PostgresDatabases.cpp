// The PostgreSQL cluster the database tests share, started on first use and stopped
// when the test program ends (also after failed tests).
#include <memory>

#include "DatabaseFixture.h"
#include "PostgresCluster.h"
#include "platform/database/Connection.h"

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

constexpr const char* kTemplate = "jet_template";

}  // namespace

std::string FreshPostgresDatabase() {
  static int databases = 0;
  if (!Cluster()) {
    Cluster() = std::make_unique<PostgresCluster>();
    // The Jet functions are installed once, in the template every test's database
    // is copied from.
    Cluster()->CreateDatabase(kTemplate);
    halcyra::platform::database::Connection(Cluster()->ConnectionString(kTemplate)).Close();
  }
  const std::string name = "test_" + std::to_string(++databases);
  Cluster()->CreateDatabase(name, kTemplate);
  return Cluster()->ConnectionString(name);
}

std::string Impatient(const std::string& postgres_connection_string) {
  return postgres_connection_string + " options='-c lock_timeout=1'";
}

INSTANTIATE_TEST_SUITE_P(Backends, BothBackends,
                         ::testing::Values(Backend::kSqlite, Backend::kPostgres), BackendName);
