// `halcyralink generate` and `show-batch --x12` on one batch of 1,000, 10,000 and
// 100,000 claims, each run once, cold, in a process of its own, beside their floor
// measured in the same run: the same rows read with the builder's own prepared
// statements, and the stored body inserted into an Outbox row. Prints times, ratios,
// claims per second and peak memory against the stored body's size (run by hand):
//   generate_bench [CLAIMS...]                default 1000 10000 100000
// The generated databases are kept in $HALCYRA_BENCH_DIR (default
// /tmp/halcyra-generate-bench) for the next run; $HALCYRA_BENCH_PROGRAM measures
// another build of halcyralink; every figure is the median of $HALCYRA_BENCH_ROUNDS
// rounds (default 3); $HALCYRA_BENCH_X12_VERSION (4010 or 5010, default 4010) is the
// guide the demo installation bills in. Each floor reads every column of the rows once.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/AutomationError.h"
#include "platform/database/Connection.h"
#include "platform/database/ReadSnapshot.h"
#include "x12utils/InterchangeStatements.h"
#include "x12utils/ProviderIdentifiers.h"
#include "x12utils/X12Conversions.h"

using namespace halcyra;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

struct Outcome {
  double seconds = 0;
  long peak_kb = 0;
};

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs `work` in a forked child, which reports the seconds it measured itself
// (setting up excluded); the peak memory is the child's own.
template <typename Work>
Outcome InChild(Work work) {
  int channel[2];
  if (pipe(channel) != 0) throw std::runtime_error("pipe failed");
  std::fflush(stdout);
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    close(channel[0]);
    double seconds = -1;
    try {
      seconds = work();
    } catch (const std::exception& error) {
      std::cerr << "floor failed: " << error.what() << "\n";
    }
    if (write(channel[1], &seconds, sizeof seconds) != sizeof seconds) _exit(2);
    _exit(seconds < 0 ? 1 : 0);
  }
  close(channel[1]);
  Outcome outcome;
  if (read(channel[0], &outcome.seconds, sizeof outcome.seconds) != sizeof outcome.seconds)
    outcome.seconds = -1;
  close(channel[0]);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  outcome.peak_kb = usage.ru_maxrss;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || outcome.seconds < 0)
    throw std::runtime_error("a floor measurement failed");
  return outcome;
}

// Runs a program with standard output to `output` and standard error to `errors`;
// its time is from start to exit.
Outcome RunProgram(const std::vector<std::string>& arguments, const std::string& output,
                   const std::string& errors) {
  std::fflush(stdout);
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    if (!freopen(output.c_str(), "w", stdout) || !freopen(errors.c_str(), "w", stderr) ||
        !freopen("/dev/null", "r", stdin))
      _exit(127);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  Outcome outcome{Since(start), usage.ru_maxrss};
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(arguments[3] + " failed (see " + errors + ")");
  return outcome;
}

// A database file and its write-ahead log replaced by a copy of `from`.
void FreshCopy(const fs::path& from, const fs::path& to) {
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(to.string() + suffix);
  fs::copy_file(from, to);
}

// Every column of every row of a recordset, read as the builder reads them.
std::size_t ReadAll(platform::database::Recordset& rows) {
  std::size_t bytes = 0;
  const int columns = rows.FieldCount();
  for (; !rows.IsEOF(); rows.MoveNext())
    for (int i = 0; i < columns; ++i) bytes += rows.Field(i).size();
  return bytes;
}

// The floor of reading: the claim query's rows and every row the builder reads for a
// claim and its lines, with the builder's own statements and under the builder's own
// conditions (the sums only for a claim billed to a later payer, the other payer's
// rows only for a claim that has one, and so on); lookups once per key, as the
// builder keeps them.
double ReadFloor(const std::string& database, long batch) {
  using namespace x12utils::m837Data;
  using platform::database::Recordset;
  const auto start = Clock::now();
  platform::database::Connection connection("Data Source=" + database);
  platform::database::ReadSnapshot snapshot(connection);
  InterchangeStatements statements(connection);
  Recordset claims = connection.OpenRecordset(kClaimQuery, {batch});
  const int columns = claims.FieldCount();
  std::size_t bytes = 0;
  const auto read = [&bytes](Recordset rows) { bytes += ReadAll(rows); };
  const auto look_up = [&bytes, &statements](platform::database::Statement& statement,
                                             const std::string& key, bool as_key) {
    bytes += statements.Lookup(statement, key, as_key).FieldCount();
  };
  const auto positive = [](const std::string& text) {
    return x12utils::ToWholeNumberOrZero(text, "floor") > 0;
  };
  for (; !claims.IsEOF(); claims.MoveNext()) {
    for (int i = 0; i < columns; ++i) bytes += claims.Field(i).size();
    const std::vector<platform::database::Value> claim = {KeyParameter(claims.Field("ClaimID"))};
    const std::string payer = claims.Field("PayerID");
    const Recordset& billing = statements.Lookup(statements.BillingProvider, payer, true);
    look_up(statements.Payer, payer, true);
    look_up(statements.Contact, claims.Field("Username"), false);
    const std::string responsibility = claims.Field("PriPayerIDResp");
    const bool later_payer = responsibility == "2" || responsibility == "3";
    if (later_payer) read(statements.ObligatedToAcceptSum.Open(claim));

    look_up(statements.ReferringProvider, claims.Field("ReferringProviderID"), true);
    const bool same_identifier = claims.Field("RenProvID") == billing.Field("ETIN") ||
                                 claims.Field("RenProvNPINumber") == billing.Field("NPINumber");
    const bool same_person = same_identifier && billing.Field("EntityTypeID") == "1" &&
                             ReadsTrue(claims.Field("SameBillRendID")) &&
                             ReadsTrue(claims.Field("SameBillRendPI"));
    if (!same_person) {
      const std::string enrolment = claims.Field("RendProvPayerInfo");
      if (positive(enrolment))
        look_up(statements.RenderingPayerInfo, enrolment, true);
      else
        read(statements.RenderingPayerInfoOfPayer.Open(claim));
    }
    const std::string facility = claims.Field("OtherFacilityID");
    if (positive(facility)) look_up(statements.ServiceFacility, facility, true);
    const std::string other_payer = claims.Field("SecondaryPayerID");
    if (!other_payer.empty() && other_payer != "0") {
      read(statements.OtherSubscriber.Open(claim));
      if (later_payer) {
        read(statements.OtherPayerPaidSum.Open(claim));
        read(statements.OtherPayerAllowedSum.Open(claim));
        if (!claims.Field("SecondaryPayerOtherID").empty())
          read(statements.AdjudicationDate.Open(claim));
      }
    }

    Recordset lines = statements.Lines.Open(claim);
    const int line_columns = lines.FieldCount();
    for (; !lines.IsEOF(); lines.MoveNext()) {
      for (int i = 0; i < line_columns; ++i) bytes += lines.Field(i).size();
      read(statements.LineAdjustments.Open({claim[0], KeyParameter(lines.Field("LineID"))}));
      const std::string ordering = lines.Field("OrderingProviderID");
      if (positive(ordering)) look_up(statements.OrderingProvider, ordering, true);
      const std::string form = lines.Field("DMERCInfoID");
      if (!lines.Field("CMNType").empty() && positive(form))
        read(statements.CertificateForm.Open({KeyParameter(form)}));
    }
  }
  if (bytes == 0) throw std::runtime_error("nothing read");
  return Since(start);
}

// The floor of storing: the body, already in memory, inserted into an Outbox row in
// one statement and committed.
double InsertFloor(const std::string& generated, const std::string& database) {
  std::string body;
  {
    platform::database::Connection connection("Data Source=" + generated);
    platform::database::Recordset row = connection.OpenRecordset("SELECT Body FROM Outbox");
    body = row.Field("Body");
  }
  platform::database::Connection connection("Data Source=" + database);
  const auto start = Clock::now();
  connection.BeginTrans();
  connection.Execute(
      "INSERT INTO Outbox (Username, DocNo, DocID, Body, CreationDate, Errors) "
      "VALUES (?, ?, 1, ?, Now(), 0)",
      {"bench", "B1", std::move(body)});
  connection.CommitTrans();
  return Since(start);
}

struct Figures {
  long claims = 0;
  Outcome generate, show_batch, read_floor, insert_floor;
  std::size_t body = 0;
  std::size_t x12 = 0;
};

// One round: each measurement once, cold, one after the other.
Figures MeasureOnce(const std::string& program, const fs::path& root, long claims,
                    const std::string& version) {
  const fs::path folder = root / version / std::to_string(claims);
  const fs::path home = folder / "home";
  const fs::path pristine = folder / "claims.pristine.db";
  const fs::path database = home / "claims.db";
  if (!fs::exists(pristine)) {
    std::cerr << "generating a database of " << claims << " claims…\n";
    fs::remove_all(folder);
    fs::create_directories(home);
    RunProgram({program, "--home", home.string(), "create-database", "--database",
                database.string(), "--claims", std::to_string(claims), "--claims-per-batch",
                std::to_string(claims), "--seed", "1", "--x12-version", version},
               (folder / "create.out").string(), (folder / "create.err").string());
    platform::database::Connection(("Data Source=" + database.string())).Close();
    FreshCopy(database, pristine);
  }
  long batch = 0;
  {
    platform::database::Connection connection("Data Source=" + pristine.string());
    batch = std::stol(connection.OpenRecordset("SELECT MIN(BatchID) FROM ClaimBatches").Field(0));
  }

  Figures figures;
  figures.claims = claims;
  const std::string out = (folder / "run.out").string();
  const std::string err = (folder / "run.err").string();

  FreshCopy(pristine, database);
  figures.generate = RunProgram(
      {program, "--home", home.string(), "generate", "--batch", std::to_string(batch), "--console"},
      out, err);
  const fs::path generated = folder / "claims.generated.db";
  {
    platform::database::Connection connection("Data Source=" + database.string());
    figures.body = std::stoul(connection.OpenRecordset("SELECT length(Body) FROM Outbox").Field(0));
  }
  FreshCopy(database, generated);

  FreshCopy(pristine, database);
  const std::string x12 = (folder / "batch.x12").string();
  figures.show_batch = RunProgram(
      {program, "--home", home.string(), "show-batch", "--batch", std::to_string(batch), "--x12"},
      x12, err);
  figures.x12 = fs::file_size(x12);

  FreshCopy(pristine, database);
  figures.read_floor = InChild([&] { return ReadFloor(database.string(), batch); });
  FreshCopy(pristine, database);
  figures.insert_floor =
      InChild([&] { return InsertFloor(generated.string(), database.string()); });
  return figures;
}

// The median of each figure over rounds (time and memory each on its own).
Figures Median(std::vector<Figures> rounds) {
  auto median = [&rounds](auto field) {
    std::vector<double> values;
    for (const Figures& round : rounds) values.push_back(field(round));
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  };
  Figures result = rounds.front();
  for (Outcome Figures::*outcome :
       {&Figures::generate, &Figures::show_batch, &Figures::read_floor, &Figures::insert_floor}) {
    (result.*outcome).seconds =
        median([outcome](const Figures& f) { return (f.*outcome).seconds; });
    (result.*outcome).peak_kb = static_cast<long>(
        median([outcome](const Figures& f) { return static_cast<double>((f.*outcome).peak_kb); }));
  }
  return result;
}

Figures Measure(const std::string& program, const fs::path& root, long claims, int rounds,
                const std::string& version) {
  std::vector<Figures> all;
  for (int round = 0; round < rounds; ++round)
    all.push_back(MeasureOnce(program, root, claims, version));
  return Median(std::move(all));
}

void Print(const std::vector<Figures>& all) {
  std::printf("%8s %10s %10s %10s %10s %7s %7s %9s %9s %9s %9s %6s %6s %8s\n", "claims", "generate",
              "show-x12", "read", "insert", "gen/fl", "x12/fl", "claims/s", "body MB", "gen MB",
              "x12 MB", "gen/b", "x12/b", "read MB");
  for (const Figures& f : all) {
    const double floor = f.read_floor.seconds + f.insert_floor.seconds;
    const double body_mb = static_cast<double>(f.body) / 1048576.0;
    std::printf(
        "%8ld %9.3fs %9.3fs %9.3fs %9.3fs %7.2f %7.2f %9.0f %9.1f %9.1f %9.1f %6.2f %6.2f "
        "%8.1f\n",
        f.claims, f.generate.seconds, f.show_batch.seconds, f.read_floor.seconds,
        f.insert_floor.seconds, f.generate.seconds / floor,
        f.show_batch.seconds / f.read_floor.seconds,
        static_cast<double>(f.claims) / f.generate.seconds, body_mb,
        static_cast<double>(f.generate.peak_kb) / 1024.0,
        static_cast<double>(f.show_batch.peak_kb) / 1024.0,
        static_cast<double>(f.generate.peak_kb) / 1024.0 / body_mb,
        static_cast<double>(f.show_batch.peak_kb) / 1024.0 / body_mb,
        static_cast<double>(f.read_floor.peak_kb) / 1024.0);
  }
  if (all.size() > 1) {
    const Figures& first = all.front();
    const Figures& last = all.back();
    std::printf("time per claim, %ld against %ld claims: generate %.2f×, show-batch --x12 %.2f×\n",
                last.claims, first.claims,
                last.generate.seconds / static_cast<double>(last.claims) /
                    (first.generate.seconds / static_cast<double>(first.claims)),
                last.show_batch.seconds / static_cast<double>(last.claims) /
                    (first.show_batch.seconds / static_cast<double>(first.claims)));
  }
  std::printf(
      "gen/fl: generate against reading plus inserting; x12/fl: show-batch --x12 against "
      "reading; gen/b, x12/b: peak memory against the stored body\n");
}

int Run(int argc, char** argv) {
  std::vector<long> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::stol(argv[i]));
  if (sizes.empty()) sizes = {1000, 10000, 100000};
  const char* dir = std::getenv("HALCYRA_BENCH_DIR");
  const fs::path root = dir && *dir ? fs::path(dir) : fs::path("/tmp/halcyra-generate-bench");
  // Another build of the front end may be measured against the same floor.
  const char* other = std::getenv("HALCYRA_BENCH_PROGRAM");
  const std::string program = other && *other ? other : HALCYRALINK_PROGRAM;
  // The front end's status lines go to standard error, and waits are not waited.
  setenv("HALCYRA_WAIT_SCALE", "0", 1);
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  // A busy machine moves single runs by a tenth or more: the figures are medians of
  // rounds in which every measurement runs once.
  const char* rounds_text = std::getenv("HALCYRA_BENCH_ROUNDS");
  const int rounds = rounds_text && *rounds_text ? std::max(1, std::atoi(rounds_text)) : 3;
  const char* version_text = std::getenv("HALCYRA_BENCH_X12_VERSION");
  const std::string version = version_text && *version_text ? version_text : "4010";
  std::printf("medians of %d round(s), X12 %s\n", rounds, version.c_str());
  std::vector<Figures> all;
  for (const long claims : sizes) {
    all.push_back(Measure(program, root, claims, rounds, version));
    Print({all.back()});
  }
  std::printf("\n");
  Print(all);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const platform::AutomationError& error) {
    std::cerr << "generate_bench: " << error.description() << "\n";
  } catch (const std::exception& error) {
    std::cerr << "generate_bench: " << error.what() << "\n";
  } catch (...) {
    std::cerr << "generate_bench: unknown failure\n";
  }
  return 1;
}
