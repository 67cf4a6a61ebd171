// The scheduled run: send-receive, then receive-files, on the polling interval of
// the installation's settings.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Commands.h"
#include "ExitCodes.h"
#include "Installation.h"
#include "Output.h"
#include "Transfers.h"
#include "settings/SettingKeys.h"

namespace halcyralink {

namespace key = halcyra::settings::key;

namespace fs = std::filesystem;

namespace {

// A timer that fires a little early still finds the interval passed.
constexpr long long kSlackSeconds = 30;

struct ExchangeOptions {
  bool if_due = false;
  MessageWindowOptions window;
};

long StoredNumber(const std::string& key, long fallback) {
  const std::string text = ReadSetting(key);
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // A missing or zero value means the default, as the connector's settings say.
  return !text.empty() && *end == '\0' && value > 0 ? value : fallback;
}

// lInterval in the unit of lIntervalQual: 2 minutes, 3 hours, 4 days.
long long IntervalSeconds() {
  const long interval = StoredNumber(key::kInterval, 5);
  switch (StoredNumber(key::kIntervalQual, 2)) {
    case 3:
      return interval * 3600LL;
    case 4:
      return interval * 86400LL;
    default:
      return interval * 60LL;
  }
}

std::string StampPath() {
  return Home() + "/ScheduledRun.stamp";
}

// Due when no scheduled run began within the interval; the stamp then says this
// one began now.
bool TakeTurnIfDue() {
  std::error_code error;
  const auto last = fs::last_write_time(StampPath(), error);
  if (!error) {
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::seconds>(fs::file_time_type::clock::now() - last)
            .count();
    if (elapsed >= 0 && elapsed + kSlackSeconds < IntervalSeconds()) return false;
  }
  { std::ofstream touch(StampPath(), std::ios::app); }
  fs::last_write_time(StampPath(), fs::file_time_type::clock::now(), error);
  return true;
}

void Exchange(const ExchangeOptions& options) {
  RequireInstallation();
  if (options.if_due && !TakeTurnIfDue()) {
    Progress() << "halcyralink: not due yet: the polling interval has not passed since the "
                  "last scheduled run\n";
    return;
  }
  SendReceive(false, options.window);
  // Files by folder only where a folder list says where they go.
  std::error_code error;
  if (fs::exists(Home() + "/Folders.qvl", error))
    ReceiveFiles();
  else
    Progress() << "halcyralink: no folder list (Folders.qvl): no files received by folder\n";
}

}  // namespace

void AddExchangeCommand(CLI::App& app) {
  auto options = std::make_shared<ExchangeOptions>();
  auto* command = app.add_subcommand(
      "exchange",
      "The scheduled run: send-receive, then receive-files when the installation has a folder "
      "list");
  command->add_flag("--if-due", options->if_due,
                    "Only when the polling interval of the settings (lInterval, lIntervalQual; "
                    "5 minutes by default) has passed since the last such run; else exit 0");
  AddMessageWindowOptions(*command, options->window);
  command->footer(
      "For timers (the systemd units halcyralink@.timer and .service). Stops at the first "
      "failure, with its line on standard error.\n"
      "Exit status: 0 done or not due, 1 failed, 2 bad usage, 3 cancelled.");
  ReportsWhatItDid(*command);
  command->callback([options] { Exchange(*options); });
}

}  // namespace halcyralink
