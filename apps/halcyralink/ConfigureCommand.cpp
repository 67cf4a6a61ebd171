// Sets the clearinghouse account and the X12 version of an installation.
#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <optional>

#include "Commands.h"
#include "ExitCodes.h"
#include "Installation.h"
#include "Output.h"
#include "ServerAddress.h"
#include "X12VersionShown.h"
#include "connector/CSettings.h"
#include "platform/AutomationError.h"
#include "settings/CTWSettFile.h"
#include "settings/SettingKeys.h"
#include "settings/SettingText.h"
#include "settings/X12Versions.h"

namespace halcyralink {

using namespace halcyra::connector;
using namespace halcyra::platform;
using namespace halcyra::settings;

namespace {

struct ConfigureOptions {
  std::string server;
  std::string user;
  std::optional<bool> ssl;
  bool password_stdin = false;
  std::string x12_version;
};

// Echo off on a terminal for as long as the password is typed.
class HiddenInput {
 public:
  HiddenInput() {
    if (tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    hidden_ = tcsetattr(STDIN_FILENO, TCSADRAIN, &quiet) == 0;
  }
  ~HiddenInput() {
    if (hidden_) tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_);
  }
  HiddenInput(const HiddenInput&) = delete;
  HiddenInput& operator=(const HiddenInput&) = delete;

 private:
  termios saved_{};
  bool hidden_ = false;
};

// The first line of standard input; typed unseen when it is a terminal.
std::string ReadPassword() {
  std::string password;
  if (isatty(STDIN_FILENO)) {
    {
      // Echo goes off before the prompt shows, so nothing typed after it is seen.
      HiddenInput hidden;
      std::cerr << "Password: " << std::flush;
      std::getline(std::cin, password);
    }
    std::cerr << "\n";
  } else {
    std::getline(std::cin, password);
  }
  if (!password.empty() && password.back() == '\r') password.pop_back();
  return password;
}

void Configure(const ConfigureOptions& options) {
  // Everything is read and checked before the first change is written.
  std::optional<std::string> password;
  if (options.password_stdin) {
    password = ReadPassword();
    if (password->empty())
      throw UserError("the password read from standard input is empty: nothing was changed");
  }
  const bool changes = !options.server.empty() || !options.user.empty() || options.ssl || password;
  if (!changes && options.x12_version.empty()) {
    // Only shown: read straight from the file, which the connector's settings object
    // would write its version into.
    RequireInstallation();
    const std::string ssl = ReadSetting(key::kSSL);
    std::cout << "server " << ReadSetting(key::kServer)
              << (!ssl.empty() && SettingToBool(ssl, key::kSSL) ? " (HTTPS)" : " (HTTP)")
              << ", user " << ReadSetting(key::kUserName) << "\n";
    return;
  }
  PrepareHome();
  ReportWhatIsDone();

  auto file = std::make_shared<CTWSettFile>();
  if (!options.x12_version.empty()) {
    file->SetTWSetting(key::kX12Version, options.x12_version);
    std::cout << "X12 version " << X12VersionText(options.x12_version) << "\n";
    if (!changes) return;
  }
  bool ssl_stored = true;
  try {
    file->GetTWSetting(key::kSSL);
  } catch (const AutomationError& error) {
    if (error.number() != halcyra::platform::kSettingNotFound) throw;
    ssl_stored = false;
  }
  CSettings settings(file);
  // Only what was given changes; everything else keeps its stored value. A new
  // account talks HTTPS unless told otherwise.
  if (!options.server.empty()) settings.SetServerName(options.server);
  if (!options.user.empty()) settings.SetUserName(options.user);
  if (options.ssl)
    settings.SetSSL(*options.ssl);
  else if (!ssl_stored && changes)
    settings.SetSSL(true);
  if (options.ssl && !*options.ssl)
    Note("warning: without SSL the account password travels in clear over plain HTTP");
  if (password) settings.SetPassword(*password);
  std::cout << "server " << settings.ServerName() << (settings.SSL() ? " (HTTPS)" : " (HTTP)")
            << ", user " << settings.UserName() << "\n";
}

}  // namespace

void AddConfigureCommand(CLI::App& app) {
  auto options = std::make_shared<ConfigureOptions>();
  auto* command = app.add_subcommand(
      "configure",
      "Set the clearinghouse account and the X12 version (only what is given changes)");
  command
      ->add_option("--server", options->server,
                   "Clearinghouse HOST[:PORT]: a host name, an IPv4 address or [IPv6], "
                   "port 1-65535 (443 with SSL, else 80, when not given)")
      ->check(CLI::Validator([](const std::string& text) { return ServerAddressProblem(text); },
                             "HOST[:PORT]"));
  command->add_option("--user", options->user, "Account user name");
  command->add_flag_function(
      "--ssl,!--no-ssl", [options](std::int64_t count) { options->ssl = count > 0; },
      "Use HTTPS or plain HTTP (unchanged when neither is given; HTTPS on a new installation)");
  command->add_flag("--password-stdin", options->password_stdin,
                    "Read the account password from the first line of standard input "
                    "(typed unseen on a terminal)");
  std::vector<std::string> versions;
  for (const X12VersionChoice& choice : kX12Versions) versions.emplace_back(choice.value);
  command
      ->add_option("--x12-version", options->x12_version,
                   "The 837 guide claims are built in: 4010 (004010X098A1, the default) or 5010 "
                   "(005010X222A1)")
      ->check(CLI::Validator(
          [versions](const std::string& value) {
            for (const std::string& version : versions)
              if (value == version) return std::string();
            return "'" + value + "' is no X12 version: give 4010 or 5010";
          },
          "4010|5010"));
  command->callback([options] { Configure(*options); });
}

}  // namespace halcyralink
