// The main job end to end against the simulated clearinghouse: 100 batches of 100
// claims queued, then one SendAndReceive posts them, receives every acknowledgement
// and claim result (TA1, 997 and notifications for 4010; TA1, 999 and 277CA for
// 5010), and applies them. Reports the time of each phase (run by hand):
//   send_receive_bench [BATCHES] [CLAIMS_PER_BATCH] [4010|5010]   default 100 100 4010
// Waits are scaled to 0 (HALCYRA_WAIT_SCALE), so the fixed pauses of the receive
// phase (6 s, then 4 s per extra pass) are left out of the figures.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>

#include "SimulatorProcess.h"
#include "TempFolder.h"
#include "connector/CSettings.h"
#include "demodata/ClaimsSchema.h"
#include "demodata/DemoData.h"
#include "demodata/DemoSettings.h"
#include "msgbox/MsgBoxInterface.h"
#include "platform/ComponentRegistry.h"
#include "platform/database/Connection.h"
#include "settings/CTWSettFile.h"
#include "x12utils/CUtils.h"

using namespace halcyra;
using Clock = std::chrono::steady_clock;

namespace {

// A silent message window that notes when each phase of the transmission begins.
class PhaseClock : public msgbox::_CMsgBox {
 public:
  static inline std::map<std::string, Clock::time_point> marks;

  std::int32_t AddMsg(const std::string& text, msgbox::IconQualifier, std::int32_t pos) override {
    for (const char* phase : {"Sending Message", "Receiving Message", "Transmission Completed"})
      if (text.rfind(phase, 0) == 0 && !marks.count(phase)) marks[phase] = Clock::now();
    return pos > 0 ? pos : ++lines_;
  }
  void AddDetail(const std::string& text, msgbox::IconQualifier, bool) override {
    std::cerr << text << "\n";
  }
  void Clear(bool) override {}
  void ChangeLastTo(msgbox::IconQualifier) override {}
  void CloseWindow() override {}
  void EnableClose() override {}
  void ChangeProgressBar(double) override {}
  void DisableClose() override {}
  void SetManualProgressBar(bool) override {}
  bool ManualProgressBar() override { return true; }
  void SetDetailsAsMsgBox(bool) override {}
  bool DetailsAsMsgBox() override { return true; }
  void SetFormTitle(const std::string&) override {}
  std::string FormTitle() override { return {}; }
  void SetEventHandler(std::weak_ptr<msgbox::CMsgBoxEvents>) override {}

 private:
  std::int32_t lines_ = 0;
};

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

}  // namespace

int Run(int argc, char** argv) {
  const int batches = argc > 1 ? std::atoi(argv[1]) : 100;
  const int per_batch = argc > 2 ? std::atoi(argv[2]) : 100;
  const std::string version = argc > 3 ? argv[3] : "4010";
  if (version != "4010" && version != "5010") {
    std::cerr << "send_receive_bench: the X12 version is 4010 or 5010, not " << version << "\n";
    return 2;
  }
  setenv("HALCYRA_WAIT_SCALE", "0", 1);
  SimulatorProcess sim(SimulatorProcess::Accounts{{"bench", "Bench#2026x"}},
                       {.claim_results = true});
  TempFolder home;
  setenv("HALCYRA_HOME", home.path().c_str(), 1);
  setenv("HALCYRA_BROKER_CAFILE", sim.CertFile().c_str(), 1);
  platform::RegisterHostClass(msgbox::_CMsgBox::kProgId,
                              [] { return std::make_shared<PhaseClock>(); });

  const std::string database = home.File("claims.db");
  demodata::DemoDataOptions options;
  options.claims = batches * per_batch;
  options.claims_per_batch = per_batch;
  options.rejections = true;
  options.x12_version = demodata::X12VersionOfValue(version);
  const auto summary = demodata::GenerateDemoDatabase(database, options);
  {
    settings::CTWSettFile file;
    demodata::WriteInstallationSettings(file, database, summary);
    connector::CSettings settings;
    settings.SetServerName(sim.Host());
    settings.SetSSL(true);
    settings.SetUserName("bench");
    settings.SetPassword("Bench#2026x");
    settings.SetLAN(true);
  }

  const auto generate_start = Clock::now();
  {
    auto transmission = std::make_shared<x12utils::CUtils>();
    for (int id : summary.batch_ids)
      transmission->GenerateXMLX12(id, "B" + std::to_string(id),
                                   static_cast<long>(summary.batch_ids.size()));
  }
  const auto start = Clock::now();
  bool done = false;
  {
    auto transmission = std::make_shared<x12utils::CUtils>();
    done = transmission->SendAndReceive(false);
  }
  const auto end = Clock::now();

  platform::database::Connection db(demodata::ConnectionStringFor(database));
  std::cout << batches << " batches x " << per_batch << " claims, X12 " << version << " ("
            << (done ? "completed" : "NOT completed") << ")\n";
  std::printf("generate and queue (not part of the figure): %.2f s\n",
              Seconds(generate_start, start));
  auto& marks = PhaseClock::marks;
  std::printf("connection check and start:   %.2f s\n", Seconds(start, marks["Sending Message"]));
  std::printf("posting the outbox:           %.2f s\n",
              Seconds(marks["Sending Message"], marks["Receiving Message"]));
  std::printf("receiving and applying:       %.2f s\n",
              Seconds(marks["Receiving Message"], marks["Transmission Completed"]));
  std::printf("end to end (SendAndReceive):  %.2f s\n", Seconds(start, end));
  for (const char* sql :
       {"SELECT 'outbox left ' || COUNT(*) FROM Outbox",
        "SELECT 'claims ' || Status || ' ' || COUNT(*) FROM Claims GROUP BY Status",
        "SELECT 'batches ' || Status || ' ' || COUNT(*) FROM ClaimBatches GROUP BY Status",
        "SELECT 'ErrorLog rows ' || COUNT(*) FROM ErrorLog"})
    for (auto rows = db.OpenRecordset(sql); !rows.IsEOF(); rows.MoveNext())
      std::cout << rows.Field(0) << "\n";
  return done ? 0 : 1;
}

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "send_receive_bench: " << error.what() << "\n";
    return 1;
  }
}
