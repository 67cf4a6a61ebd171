// Builds the 837 interchange of one batch of generated claims with three service
// lines each, and checks it as validate does. The databases are generated once into
// HALCYRA_BENCH_DIR (default /tmp/halcyra-bench) and reused, so a run under /usr/bin/time measures
// building.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "demodata/ClaimsSchema.h"
#include "demodata/DemoData.h"
#include "platform/database/Connection.h"
#include "x12utils/ProcessAppInfo.h"
#include "x12utils/X12TextExport.h"
#include "x12utils/X12Tokens.h"
#include "x12utils/X12Validator.h"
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

m837Data::InterchangeProfile ProfileOf(const BenchDatabase& database) {
  m837Data::InterchangeProfile profile;
  profile.ConnectionString = ConnectionStringFor(database.path);
  profile.SenderQualifier = database.summary.practice_identifier_type;
  profile.SenderIdentifier = database.summary.practice_identifier;
  profile.ReceiverQualifier = "ZZ";
  profile.ReceiverIdentifier = kDemoClearinghouseIdentifier;
  profile.ApplicationSenderCode = "HALCYRABENCH";
  profile.TakeControlNumber = [] { return std::string("000000001"); };
  return profile;
}

// Builds the batch's interchange into `context`'s document.
const X12SegmentDocument& Build(m837Data::InterchangeContext& context,
                                const BenchDatabase& database) {
  SetProcessAppName("bench");
  mX12Utils::LoadFieldCatalogue();
  mCreateFileFunctions::CreateX12Document(context.Document, "bench");
  std::string control_number;
  return m837Data::BuildInterchange(context, ProfileOf(database), database.summary.batch_ids[0],
                                    control_number);
}

void BM_BuildInterchange(benchmark::State& state) {
  const int claims = static_cast<int>(state.range(0));
  const BenchDatabase database = DatabaseOf(claims);
  std::size_t bytes = 0;
  for (auto _ : state) {
    m837Data::InterchangeContext context;
    // The transmission stores the document's XML text.
    const std::string xml = Build(context, database).Xml();
    bytes = xml.size();
    benchmark::DoNotOptimize(xml.data());
  }
  state.SetItemsProcessed(state.iterations() * claims);
  state.counters["xml_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["us_per_claim"] = benchmark::Counter(
      static_cast<double>(state.iterations() * claims),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

// Checks the built interchange as generate does (from the segment document) and as
// validate --outbox does (from the stored XML text).
void BM_ValidateInterchange(benchmark::State& state) {
  const int claims = static_cast<int>(state.range(0));
  const bool from_xml = state.range(1) != 0;
  m837Data::InterchangeContext context;
  const X12SegmentDocument& document = Build(context, DatabaseOf(claims));
  const std::string xml = document.Xml();
  std::size_t problems = 0;
  for (auto _ : state) {
    const auto found = from_xml ? ValidateX12(X12TextFromXml(xml)) : ValidateX12(document);
    problems = found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.SetItemsProcessed(state.iterations() * claims);
  state.counters["problems"] = static_cast<double>(problems);
  state.counters["us_per_claim"] = benchmark::Counter(
      static_cast<double>(state.iterations() * claims),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

// The batch's interchange as X12 text in a file beside its database, made once.
std::string InterchangeFile(int claims) {
  const BenchDatabase database = DatabaseOf(claims);
  const std::string path = database.path + ".x12";
  if (std::filesystem::exists(path)) return path;
  m837Data::InterchangeContext context;
  std::ofstream(path + ".new", std::ios::binary) << Build(context, database).X12Text();
  std::filesystem::rename(path + ".new", path);
  return path;
}

// The file's text, read as `validate FILE` reads it.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

double Milliseconds(std::chrono::steady_clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

// `validate FILE` against its floor, the same file read and split into segments and
// elements: each round reads and tokenises the file, then reads and validates it.
// Reports both times and their ratio (validate_ratio).
void BM_ValidateAgainstReading(benchmark::State& state) {
  const std::string path = InterchangeFile(static_cast<int>(state.range(0)));
  using Clock = std::chrono::steady_clock;
  double floor_ms = 0, validate_ms = 0;
  std::size_t problems = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    {
      const std::string text = ReadText(path);
      X12Tokenizer tokenizer({text[3], text[104], text[105]});
      std::size_t elements = 0;
      tokenizer.Segments(text,
                         [&](const X12Segment& segment) { elements += segment.elements.size(); });
      benchmark::DoNotOptimize(elements);
    }
    const auto read = Clock::now();
    {
      const std::string text = ReadText(path);
      const auto found = ValidateX12(text);
      problems = found.size();
      benchmark::DoNotOptimize(found.data());
    }
    floor_ms += Milliseconds(read - start);
    validate_ms += Milliseconds(Clock::now() - read);
  }
  const auto rounds = static_cast<double>(state.iterations());
  state.counters["read_tokenise_ms"] = floor_ms / rounds;
  state.counters["validate_ms"] = validate_ms / rounds;
  state.counters["validate_ratio"] = validate_ms / floor_ms;
  state.counters["problems"] = static_cast<double>(problems);
}

}  // namespace

BENCHMARK(BM_ValidateAgainstReading)
    ->Arg(10000)
    ->ArgNames({"claims"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildInterchange)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValidateInterchange)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->ArgNames({"claims", "from_xml"})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
