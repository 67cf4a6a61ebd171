#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "DemoProfile.h"
#include "TempFolder.h"
#include "platform/AutomationError.h"
#include "platform/database/Connection.h"
#include "platform/database/Transaction.h"
#include "x12utils/InterchangeStatements.h"
#include "x12utils/SnapshotConnections.h"
#include "x12utils/m837Data.h"
#include "x12utils/mX12Utils.h"

using namespace halcyra;
using namespace halcyra::x12utils;
using platform::database::Connection;

namespace {

struct DemoBatch {
  TempFolder folder;
  std::string path = folder.File("claims.db");
  demodata::DemoDataSummary summary;

  explicit DemoBatch(int claims) {
    demodata::DemoDataOptions options;
    options.seed = 5;
    options.claims = claims;
    options.claims_per_batch = claims;
    options.today = 20261216;
    summary = demodata::GenerateDemoDatabase(path, options);
  }
  std::string ConnectionString() const { return demodata::ConnectionStringFor(path); }
  long Batch() const { return summary.batch_ids.at(0); }

  // The batch's claims in the order the builder reads them.
  std::vector<std::string> ClaimsInRowOrder() const {
    Connection connection(ConnectionString());
    std::vector<std::string> ids;
    auto rows = connection.OpenRecordset(m837Data::kClaimQuery, {Batch()});
    for (; !rows.IsEOF(); rows.MoveNext()) ids.push_back(rows.Field("ClaimID"));
    return ids;
  }

  // The error building the batch on `threads` threads raises: its number and
  // description.
  std::pair<long, std::string> BuildError(int threads) const {
    m837Data::InterchangeProfile profile = DemoProfile(summary, path, "000000042");
    profile.Threads = threads;
    m837Data::InterchangeContext context;
    context.Document.Create("demo", "halcyralink", "1.0.0", "2.6.1.0");
    std::string control_number;
    try {
      m837Data::BuildInterchange(context, profile, Batch(), control_number);
    } catch (const platform::AutomationError& error) {
      return {error.number(), error.description()};
    }
    return {0, "no error"};
  }
};

}  // namespace

// Claims shared out among threads fail as they fail on one thread: the error is the
// first failing claim's in row order, whichever thread built it and whichever thread
// failed first.
TEST(ClaimChunks, TheFirstFailingClaimInRowOrderIsReported) {
  mX12Utils::LoadFieldCatalogue();
  DemoBatch batch(120);
  const std::vector<std::string> claims = batch.ClaimsInRowOrder();
  ASSERT_EQ(claims.size(), 120u);
  // With chunks of 16 on two threads, rows 16-31 are the helper's, 32-47 the caller's.
  const struct {
    const char* name;
    std::vector<int> rows;
  } cases[] = {
      {"a helper's claim", {20}},
      {"a claim of the caller's thread", {40}},
      {"a helper's claim before the caller's", {20, 40}},
      {"the caller's claim before a helper's", {5, 20}},
      {"late in the batch, a helper's claim before the caller's", {90, 100}},
      {"late in the batch, the caller's claim before a helper's", {100, 119}},
      {"the last claim", {119}},
  };
  Connection db(batch.ConnectionString());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int row : c.rows)
      db.Execute("UPDATE Claims SET Username = ? WHERE ClaimID = ?",
                 {"ghost" + std::to_string(row), claims[static_cast<std::size_t>(row)]});
    const std::string expected =
        "no Users row (submitter contact) for the claim's Username 'ghost" +
        std::to_string(c.rows.front()) + "'";
    for (const int threads : {1, 2, 3}) {
      SCOPED_TRACE(std::to_string(threads) + " thread(s)");
      const auto [number, description] = batch.BuildError(threads);
      EXPECT_EQ(number, platform::kNoCurrentRecord.number);
      EXPECT_NE(description.find(expected), std::string::npos) << description;
    }
    for (int row : c.rows)
      db.Execute("UPDATE Claims SET Username = (SELECT MIN(Username) FROM Users) WHERE ClaimID = ?",
                 {claims[static_cast<std::size_t>(row)]});
  }
  EXPECT_EQ(batch.BuildError(2).second, "no error");

  // A claim that joins twice (its patient's member number recorded twice) makes the
  // batch inconsistent on any number of threads, also where its two rows straddle two
  // threads' chunks (rows 15 and 16).
  const std::string& twice = claims[15];
  EXPECT_GE(
      db.Execute(
          "INSERT INTO MemberNoXPayers SELECT * FROM MemberNoXPayers WHERE MemberID = (SELECT "
          "PatientID FROM Claims WHERE ClaimID = ?) AND PayerID = (SELECT PI.PayerID FROM "
          "PayerInfo PI, Claims C WHERE PI.PayerInfoID = C.PayerID AND C.ClaimID = ?)",
          {twice, twice}),
      1);
  for (const int threads : {1, 2, 3}) {
    SCOPED_TRACE(std::to_string(threads) + " thread(s), a claim joined twice");
    EXPECT_EQ(batch.BuildError(threads).first, platform::kInconsistentBatch.number);
  }
}

// The connections that share out the reading all read one state, whatever is committed
// meanwhile; the write lock that lines them up is held only while they begin.
TEST(ClaimChunks, SnapshotConnectionsReadOneState) {
  DemoBatch batch(40);
  const std::string cs = batch.ConnectionString();
  Connection writer(cs);
  m837Data::SnapshotConnections connections(cs, 3);
  ASSERT_EQ(connections.Count(), 3);
  EXPECT_EQ(writer.Execute("DELETE FROM Claims"), 40);
  for (int i = 0; i < connections.Count(); ++i)
    EXPECT_EQ(connections[i].OpenRecordset("SELECT COUNT(*) FROM Claims").Field(0), "40");
  connections.End();

  // A writer that keeps the lock past the busy timeout leaves a single connection,
  // which reads as ever.
  platform::database::Transaction held(writer);
  m837Data::SnapshotConnections alone(cs + ";Busy Timeout=50", 2);
  ASSERT_EQ(alone.Count(), 1);
  EXPECT_EQ(alone[0].OpenRecordset("SELECT COUNT(*) FROM Claims").Field(0), "0");
}
