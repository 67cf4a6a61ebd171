// Synchronizes the reference data in front of the user, as the claims application does.
#include <iostream>
#include <stdexcept>

#include "Commands.h"
#include "ExitCodes.h"
#include "Failure.h"
#include "Installation.h"
#include "MessageWindowChoice.h"
#include "Output.h"
#include "TerminalMsgBox.h"
#include "sync/CSyncDataInt.h"
#include "sync/SyncTasks.h"

namespace halcyralink {

using namespace halcyra::platform;
using namespace halcyra::sync;

namespace {

SYNC_TASKS TaskNamed(const std::string& name) {
  for (const SyncTaskInfo& info : kSyncTasks)
    if (name == info.name) return info.task;
  throw std::invalid_argument("unknown task " + name);
}

struct SyncOptions {
  std::vector<std::string> tasks;
  std::string language = "en";
  MessageWindowOptions window;
};

// Quiet on success unless progress shows; a failure ends with one line naming the
// first cause the window showed.
void Sync(const SyncOptions& options) {
  RequireInstallation();
  ClaimsConnectionString();
  bool done = false;
  bool cancelled = false;
  {
    auto window = UseMessageWindow(options.window);
    auto sync = CreateObjectAs<CSyncDataInt>(CSyncDataInt::kProgId);
    sync->SetLanguage(options.language == "es" ? LNG_SPANISH : LNG_ENGLISH);
    if (options.tasks.empty()) {
      done = sync->SyncAllData(true);
    } else {
      std::vector<SYNC_TASKS> tasks;
      for (const std::string& name : options.tasks) tasks.push_back(TaskNamed(name));
      done = sync->SyncTasks(tasks);
    }
    cancelled = sync->Cancelled();
  }
  if (done) {
    if (ShowProgress()) std::cout << "synchronized\n";
    return;
  }
  if (cancelled) throw CommandExit{kExitCancelled, "sync cancelled"};
  const std::string shown = ShownFailures();
  if (shown.empty())
    throw CommandExit{kExitFailed, "sync failed: see the status window for the cause"};
  throw CommandExit{kExitFailed, FailureLine("sync", Explain(0, "", shown)), SplitLines(shown)};
}

}  // namespace

void AddSyncCommand(CLI::App& app) {
  auto options = std::make_shared<SyncOptions>();
  auto* command = app.add_subcommand(
      "sync", "Download the reference data and apply it (every kind unless --task names some)");
  std::vector<std::string> names;
  std::string listed;
  for (const SyncTaskInfo& info : kSyncTasks) {
    names.emplace_back(info.name);
    listed += (listed.empty() ? "" : ", ") + names.back();
  }
  command->add_option("--task", options->tasks, listed)->check(CLI::IsMember(names));
  command->add_option("--language", options->language, "Texts of the window: en or es")
      ->check(CLI::IsMember({"en", "es"}));
  AddMessageWindowOptions(*command, options->window);
  ReportsWhatItDid(*command);
  command->callback([options] { Sync(*options); });
}

}  // namespace halcyralink
