// Builds the 837 interchange of one batch of generated claims with three service
// lines each. The databases are generated once into HALCYRA_BENCH_DIR (default
// /tmp/halcyra-bench) and reused, so a run under /usr/bin/time measures building.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "demodata/ClaimsSchema.h"
#include "demodata/DemoData.h"
#include "platform/database/Connection.h"
#include "x12utils/ProcessAppInfo.h"
#include "x12utils/m837Data.h"
#include "x12utils/mCreateFileFunctions.h"
#include "x12utils/mX12Utils.h"

using namespace halcyra::platform;
using namespace halcyra::demodata;
using namespace halcyra::x12utils;

namespace {

// Every claim gets exactly lines 1 to 3: extra lines go, missing ones copy line 1.
constexpr const char* kThreeLinesEach = R"SQL(
DELETE FROM ClaimsDetailsCAS WHERE LineID > 3;
DELETE FROM ClaimsDetails WHERE LineID > 3;
CREATE TEMP TABLE FirstLines AS SELECT * FROM ClaimsDetails WHERE LineID = 1;
UPDATE FirstLines SET LineID = 2;
INSERT INTO ClaimsDetails SELECT * FROM FirstLines
  WHERE ClaimID NOT IN (SELECT ClaimID FROM ClaimsDetails WHERE LineID = 2);
UPDATE FirstLines SET LineID = 3;
INSERT INTO ClaimsDetails SELECT * FROM FirstLines
  WHERE ClaimID NOT IN (SELECT ClaimID FROM ClaimsDetails WHERE LineID = 3);
DROP TABLE FirstLines;
)SQL";

struct BenchDatabase {
  std::string path;
  DemoDataSummary summary;
};

BenchDatabase DatabaseOf(int claims) {
  const char* dir = std::getenv("HALCYRA_BENCH_DIR");
  const std::filesystem::path folder = dir && *dir ? dir : "/tmp/halcyra-bench";
  std::filesystem::create_directories(folder);
  BenchDatabase database{(folder / ("claims-" + std::to_string(claims) + ".db")).string(), {}};
  // A database made earlier is reused; its identifiers are read back below.
  DemoDataOptions options;
  options.seed = 1;
  options.claims = claims;
  options.claims_per_batch = claims;
  if (!std::filesystem::exists(database.path)) {
    const std::string building = database.path + ".new";
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(building + suffix);
    database.summary = GenerateDemoDatabase(building, options);
    {
      database::Connection connection(ConnectionStringFor(building));
      connection.ExecuteScript(kThreeLinesEach);
    }
    std::filesystem::rename(building, database.path);
  }
  database::Connection connection(ConnectionStringFor(database.path));
  auto ids = connection.OpenRecordset("SELECT MIN(BatchID) FROM Claims");
  database.summary.batch_ids = {std::atoi(ids.Field(0).c_str())};
  auto practice = connection.OpenRecordset(
      "SELECT ETIN, IdentifierType FROM Entities WHERE IdentifierCode = 'P'");
  database.summary.practice_identifier = practice.Field(0);
  database.summary.practice_identifier_type = practice.Field(1);
  return database;
}

void BM_BuildInterchange(benchmark::State& state) {
  const int claims = static_cast<int>(state.range(0));
  const BenchDatabase database = DatabaseOf(claims);

  m837Data::InterchangeProfile profile;
  profile.ConnectionString = ConnectionStringFor(database.path);
  profile.SenderQualifier = database.summary.practice_identifier_type;
  profile.SenderIdentifier = database.summary.practice_identifier;
  profile.ReceiverQualifier = "ZZ";
  profile.ReceiverIdentifier = kDemoClearinghouseIdentifier;
  profile.ApplicationSenderCode = "HALCYRABENCH";
  profile.TakeControlNumber = [] { return std::string("000000001"); };

  SetProcessAppName("bench");
  mX12Utils::LoadFieldCatalogue();
  std::size_t bytes = 0;
  for (auto _ : state) {
    m837Data::InterchangeContext context;
    mCreateFileFunctions::CreateX12Document(context.Document, "bench");
    std::string control_number;
    const auto& document =
        m837Data::BuildInterchange(context, profile, database.summary.batch_ids[0], control_number);
    // The transmission stores the document's XML text.
    const std::string xml = document.Xml();
    bytes = xml.size();
    benchmark::DoNotOptimize(xml.data());
  }
  state.SetItemsProcessed(state.iterations() * claims);
  state.counters["xml_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["us_per_claim"] = benchmark::Counter(
      static_cast<double>(state.iterations() * claims),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

}  // namespace

BENCHMARK(BM_BuildInterchange)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
