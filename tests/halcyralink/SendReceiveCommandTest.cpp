// `send-receive` and `status` with the simulated clearinghouse: the main job from the
// command line, and killed (SIGKILL) at each dangerous point, then run again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "AccountSettings.h"
#include "DemoInstallation.h"
#include "PracticeSimulator.h"
#include "RunProgram.h"

namespace {

// A generated installation pointed at a fresh simulated clearinghouse.
struct Transmission : DemoInstallation {
  PracticeSimulator sim{{.claim_results = true}};

  Transmission() : DemoInstallation(kTwelveClaimsWithRejections) {
    WriteAccountSettings(sim, {.lan = true});
  }

  ProgramRun Run(const std::string& command, const EnvChanges& env = {}) {
    return RunInHome(home.path(), command, {}, env);
  }
  // Interchanges the clearinghouse processed (each once, whatever was posted twice).
  long Processed() {
    long count = 0;
    const std::string folder = sim.StateFolder() + "/submissions/" + kUser;
    if (!std::filesystem::is_directory(folder)) return 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      count += entry.path().extension() == ".xml";
    return count;
  }
};

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

TEST(SendReceiveCommand, TheMainJobEndsWithEveryClaimInItsFinalStatus) {
  Transmission t;
  ProgramRun run = t.Run("generate --all-ready --console");
  ASSERT_EQ(run.status, 0) << run.output;
  run = t.Run("send-receive --console");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(Contains(run.out, "sent 3 of 3 queued interchange(s)")) << run.out;
  EXPECT_EQ(t.Statuses(), kTwelveClaimsResults);

  run = t.Run("status");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(Contains(run.out, "X rejected, by the notification: Total claim charge amount"))
      << run.out;
  EXPECT_TRUE(Contains(run.out,
                       "D duplicate, by the notification: Claim is Rejected as a "
                       "Duplicate Claim"))
      << run.out;
  EXPECT_TRUE(Contains(run.out, "P accepted, by the notification: Claim accepted")) << run.out;
  // A clerk sees how many claims of a batch were rejected, and which claim came before.
  EXPECT_TRUE(Contains(
      run.out,
      "batch 2 (B0002): X rejected, interchange 000000002, by the "
      "notification; 1 of 4 claims rejected, 3 accepted; report: halcyralink report --batch 2\n"))
      << run.out;
  EXPECT_TRUE(
      Contains(run.out,
               "; 1 of 4 claims rejected as a duplicate, 3 accepted; report: halcyralink report "
               "--batch 3\n"))
      << run.out;
  const std::string original = t.Scalar("SELECT ClaimNumber FROM Claims WHERE Status = 'D'");
  EXPECT_TRUE(Contains(run.out, "  claim " + original +
                                    ": D duplicate, by the notification: "
                                    "Claim is Rejected as a Duplicate Claim (duplicate of " +
                                    original + " sent in batch 1)\n"))
      << run.out;

  // The same as JSON: every claim with its status and reasons.
  run = t.Run("status --json");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string json = t.home.File("status.json");
  { std::ofstream(json) << run.out; }
  const std::string check =
      "import json, sys\n"
      "claims = [c for b in json.load(open(sys.argv[1])) for c in b['claims']]\n"
      "assert len(claims) == 12, claims\n"
      "assert all(c['status'] in 'PXD' and c['reasons'] and c['setBy'] for c in claims), claims\n"
      "assert [c['duplicateOf']['batchId'] for c in claims if c['status'] == 'D'] == [1]\n";
  EXPECT_EQ(std::system(("python3 -c \"" + check + "\" '" + json + "'").c_str()), 0) << run.out;
  EXPECT_EQ(std::system(("python3 -m json.tool '" + json + "' >/dev/null").c_str()), 0);

  // What the clearinghouse said about the rejected batch: its file report, as a page,
  // as text, and listed among the reports.
  const std::string page = t.home.File("batch2.htm");
  run = t.Run("report --batch 2 --html '" + page + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string html = ReadWholeFile(page);
  EXPECT_TRUE(Contains(html, "Total claim charge amount")) << html.substr(0, 400);
  EXPECT_TRUE(Contains(html, t.Scalar("SELECT InterchangeControlNumber FROM ClaimBatches "
                                      "WHERE BatchID = 2")));
  run = t.Run("report --batch 2 --text '" + t.home.File("batch2.txt") + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(Contains(ReadWholeFile(t.home.File("batch2.txt")), "Total claim charge amount"));
  // Without a file report, the error items of its interchange as an error list.
  t.Db().Execute("UPDATE ClaimBatches SET FileReportXML = NULL WHERE BatchID = 2");
  run = t.Run("report --batch 2 --text '" + t.home.File("items.txt") + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string items = ReadWholeFile(t.home.File("items.txt"));
  EXPECT_TRUE(Contains(items, "Batch B0002\t")) << items;
  EXPECT_TRUE(Contains(items, "Total claim charge amount")) << items;
  run = t.Run("reports");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(Contains(run.out, "3 report(s) stored")) << run.out;
  EXPECT_TRUE(Contains(run.out, "3 batch report(s)")) << run.out;
  for (const std::string bad :
       {"report --batch 99", "report --batch x", "report --batch 1 --show 1", "report"}) {
    run = t.Run(bad);
    EXPECT_NE(run.status, 0) << bad;
  }

  // Nothing left to send: the receive phase still runs, and nothing changes.
  run = t.Run("send-receive --console");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(t.Statuses(), kTwelveClaimsResults);
}

TEST(SendReceiveCommand, KilledAtEachDangerousPointItFinishesOnTheNextRun) {
  const char* points[] = {
      "send-posted#2",         // posted, the Message row not yet written
      "send-before-commit#3",  // the Message row written, not committed
      "receive-before-ack",    // results applied, not yet acknowledged to the server
      "apply-ta1#2",           // in the middle of a TA1
      "apply-notification#6",  // in the middle of a notification
  };
  for (const char* point : points) {
    SCOPED_TRACE(point);
    Transmission t;
    ASSERT_EQ(t.Run("generate --all-ready --console").status, 0);
    ProgramRun run = t.Run("send-receive --console", {{"HALCYRA_STOP_AT", point}});
    ASSERT_EQ(run.status, 128 + 9) << run.output;
    run = t.Run("send-receive --console");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(t.Statuses(), kTwelveClaimsResults);
    EXPECT_EQ(t.Scalar("SELECT COUNT(*) FROM Outbox"), "0");
    EXPECT_EQ(t.Scalar("SELECT COUNT(*) FROM Message"), "3");
    EXPECT_EQ(t.Processed(), 3);
    // Each claim's result written once: one item per claim, claim 5 with its reason.
    EXPECT_EQ(t.Scalar("SELECT COUNT(*) FROM ErrorLog WHERE ReferenceNumber <> ''"), "12");
  }
}
