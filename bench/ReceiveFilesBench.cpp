// Receives waiting messages from the simulated clearinghouse into an inbound folder
// and reports messages per second and this process's peak memory (run by hand).
//   receive_files_bench [MESSAGES [KILOBYTES]]     default 1000 messages of 50 KB
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "BenchInstallation.h"
#include "connector/CFileTransfer.h"
#include "connector/envelope/QvlEnvelope.h"

using namespace halcyra::connector;

namespace {

// An X12 277 interchange of about `kilobytes` KB with this control number.
std::string Message(long number, long kilobytes) {
  char control[24];
  std::snprintf(control, sizeof control, "%09ld", number);
  envelope::QvlEnvelope envelope;
  envelope.Header().SetMsgDocID("0");
  envelope.Body().SetBodyRowDelimiter("~");
  auto add = [&](const std::string& text) { envelope.Body().AddSegment().SetSegmentText(text); };
  add("ISA*00*          *00*          *ZZ*HALCYRA01      *ZZ*593456789      *260105*1410*U*"
      "00401*" +
      std::string(control) + "*0*P*:");
  add("GS*HN*HALCYRA01*593456789*20260105*1410*" + std::to_string(number) + "*X*004010X093A1");
  add("ST*277*0001");
  const long rows = kilobytes * 1024 / 80;
  for (long i = 0; i < rows; ++i) {
    std::string row = "STC*A1:20*20260105*WQ*" + std::to_string(i) + "*";
    row.resize(79, 'Z');
    add(row);
  }
  add("SE*" + std::to_string(rows + 2) + "*0001");
  add("GE*1*" + std::to_string(number));
  add("IEA*1*" + std::string(control));
  return envelope.EnvelopeXML();
}

// Splits the time between waiting for the server's replies and saving messages.
struct Timing : CFileTransferEvents {
  using Clock = std::chrono::steady_clock;
  Clock::time_point mark = Clock::now();
  double exchange = 0;
  void OnStartReceiving(bool&) override { mark = Clock::now(); }
  void OnDownloadData(long, bool, bool&) override {
    exchange += std::chrono::duration<double>(Clock::now() - mark).count();
  }
};

}  // namespace

static int Run(int argc, char** argv) {
  const long messages = argc > 1 ? std::atol(argv[1]) : 1000;
  const long kilobytes = argc > 2 ? std::atol(argv[2]) : 50;
  SimulatorProcess sim(SimulatorProcess::Accounts{{bench::kBenchUser, bench::kBenchPassword}});
  TempFolder home;
  const std::string inbound = home.File("in");
  std::filesystem::create_directories(inbound);
  bench::ConfigureBenchInstallation(sim, home,
                                    {{"ID", "0"},
                                     {"Code", "X12"},
                                     {"Name", "X12 Interchange"},
                                     {"Standard", "1"},
                                     {"RecNameAtt", "@TransactionID_@InterchangeID.TXT"},
                                     {"RowDelimiter", "~"},
                                     {"IsCatalog", "0"},
                                     {"BodyFormat", "0"},
                                     {"InputPath", inbound}});
  for (long i = 1; i <= messages; ++i) sim.PutMessage("bench", Message(i, kilobytes));
  const double rss_before = bench::PeakRssMb();

  const auto start = std::chrono::steady_clock::now();
  CFileTransfer transfer;
  auto timing = std::make_shared<Timing>();
  transfer.SetEventHandler(timing);
  long count = 0;
  auto files = transfer.ReceiveFiles(count);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  long saved = 0;
  double bytes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(inbound)) {
    ++saved;
    bytes += static_cast<double>(entry.file_size());
  }
  const bool complete = files && static_cast<long>(files->size()) == messages &&
                        saved == messages && sim.WaitingMessages("bench").empty();
  std::printf("messages: %ld of %.1f KB, %ld saved, %s\n", messages,
              bytes / 1024.0 / static_cast<double>(messages), saved,
              complete ? "all acknowledged" : "INCOMPLETE");
  std::printf("time: %.2f s, %.1f messages/s, %.1f MB/s\n", seconds,
              static_cast<double>(messages) / seconds, bytes / 1048576.0 / seconds);
  std::printf("of which %.2f s waiting for the message list (request, server, reply)\n",
              timing->exchange);
  std::printf("peak RSS: %.1f MB (before receiving: %.1f MB)\n", bench::PeakRssMb(), rss_before);
  return complete ? 0 : 1;
}

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "receive_files_bench: " << error.what() << "\n";
  } catch (...) {
    std::cerr << "receive_files_bench: unexpected failure\n";
  }
  return 1;
}
