// Sets the clearinghouse account of an installation.
#include <iostream>

#include "Commands.h"
#include "connector/CSettings.h"

namespace halcyralink {

using namespace halcyra::connector;

namespace {

struct ConfigureOptions {
  std::string server;
  std::string user;
  bool ssl = true;
  bool password_stdin = false;
};

void Configure(const ConfigureOptions& options) {
  CSettings settings;
  if (!options.server.empty()) settings.SetServerName(options.server);
  if (!options.user.empty()) settings.SetUserName(options.user);
  settings.SetSSL(options.ssl);
  if (!options.ssl)
    std::cerr << "warning: without SSL the account password travels in clear over plain HTTP\n";
  if (options.password_stdin) {
    // Read from standard input so the password never shows in the process list.
    std::string password;
    std::getline(std::cin, password);
    settings.SetPassword(password);
  }
  std::cout << "server " << settings.ServerName() << (settings.SSL() ? " (HTTPS)" : " (HTTP)")
            << ", user " << settings.UserName() << "\n";
}

}  // namespace

void AddConfigureCommand(CLI::App& app) {
  auto options = std::make_shared<ConfigureOptions>();
  auto* command = app.add_subcommand("configure", "Set the clearinghouse account");
  command->add_option("--server", options->server, "Clearinghouse host[:port]");
  command->add_option("--user", options->user, "Account user name");
  command->add_flag("--ssl,!--no-ssl", options->ssl, "Use HTTPS (default) or plain HTTP");
  command->add_flag("--password-stdin", options->password_stdin,
                    "Read the account password from the first line of standard input");
  command->callback([options] { Configure(*options); });
}

}  // namespace halcyralink
