// The simulated clearinghouse: every page the connector posts to, over HTTPS on
// 127.0.0.1, with accounts, message queues and reference data. See README.md.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "ReferenceData.h"
#include "SelfSignedCertificate.h"
#include "Server.h"
#include "platform/FileIo.h"

namespace fs = std::filesystem;
using namespace clearinghouse_sim;

namespace {

int Run(int argc, char** argv) {
  CLI::App app{"Simulated clearinghouse (HTTPS on 127.0.0.1)"};
  int port = 0;
  ServerOptions options;
  options.data_folder = HALCYRA_SIM_DATA_DIR;
  std::vector<std::string> accounts;
  app.add_option("--port", port, "Port on 127.0.0.1; 0 picks a free one")->default_val(0);
  app.add_option("--state", options.state_folder, "State folder (accounts, mailboxes, log)")
      ->required();
  app.add_option("--data", options.data_folder, "Folder of the reference data files")
      ->default_val(options.data_folder);
  app.add_option("--cert", options.cert_file, "Server certificate (PEM)");
  app.add_option("--key", options.key_file, "Server private key (PEM)");
  app.add_flag("--test-hooks", options.test_hooks, "Serve the /test/ endpoints");
  app.add_flag("--http", options.plain_http, "Plain HTTP instead of HTTPS");
  app.add_flag("--claim-results", options.claim_results,
               "Review every claim document and queue its TA1, 997 and claim results");
  app.add_flag("--auto-ack", options.auto_ack,
               "Queue a TA1 and a 997 for every accepted claim document");
  int code_edition = 0;
  app.add_option("--codes", code_edition,
                 "Serve generated code tables of this edition (1-12): 70,000 ICD-9, 70,000 "
                 "ICD-10 and 15,000 procedure codes");
  app.add_option("--account", accounts,
                 "NAME:PASSWORD, creates or resets an account (shows in the process list)");
  std::string accounts_file;
  app.add_option("--accounts-file", accounts_file,
                 "File of NAME:PASSWORD lines, creates or resets each account")
      ->check(CLI::ExistingFile);
  bool accounts_stdin = false;
  app.add_flag("--accounts-stdin", accounts_stdin,
               "Read NAME:PASSWORD lines from standard input until its end");
  app.add_option("--max-body-bytes", options.max_body_bytes,
                 "Largest request body accepted; larger ones get 413")
      ->default_val(options.max_body_bytes);
  CLI11_PARSE(app, argc, argv);

  // Everything the simulator writes is private: files 0600, folders 0700.
  umask(077);
  try {
    fs::create_directories(options.state_folder);
    fs::permissions(options.state_folder, fs::perms::owner_all, fs::perm_options::replace);
    options.state_folder = fs::canonical(options.state_folder).string();
    if (code_edition > 0)
      ReferenceData(options.data_folder, options.state_folder).WriteGeneratedCodes(code_edition);
    const std::string ready_file = options.state_folder + "/sim.ready";
    std::error_code ignored;
    fs::remove(ready_file, ignored);
    if (options.cert_file.empty() != options.key_file.empty()) {
      std::cerr << "--cert and --key go together\n";
      return 2;
    }
    if (options.cert_file.empty()) {
      options.cert_file = options.state_folder + "/cert.pem";
      options.key_file = options.state_folder + "/key.pem";
      // An expired certificate, or one that would expire during a test run, is renewed.
      if (!fs::exists(options.key_file) ||
          !CertificateValidFor(options.cert_file, std::chrono::hours(24)))
        WriteSelfSignedCertificate(options.cert_file, options.key_file);
    }
    options.cert_file = fs::canonical(options.cert_file).string();

    // Signals are taken by sigwait below, never by a handler in a server thread.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    Server server(options);
    if (!server.Valid()) {
      std::cerr << "The certificate or key could not be loaded\n";
      return 1;
    }
    auto read_lines = [&accounts](std::istream& in) {
      std::string line;
      while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) accounts.push_back(line);
      }
    };
    if (!accounts_file.empty()) {
      std::ifstream in(accounts_file);
      read_lines(in);
    }
    if (accounts_stdin) read_lines(std::cin);
    for (const std::string& account : accounts) {
      auto colon = account.find(':');
      if (colon == std::string::npos || !AccountStore::ValidName(account.substr(0, colon))) {
        std::cerr << "accounts are NAME:PASSWORD\n";
        return 2;
      }
      server.Accounts().SetPassword(account.substr(0, colon), account.substr(colon + 1));
    }
    int bound = server.Bind(port);
    if (bound < 0) {
      std::cerr << "Cannot listen on 127.0.0.1:" << port << "\n";
      return 1;
    }

    std::atomic<bool> finished = false;
    std::thread listener([&] {
      server.ListenAfterBind();
      finished = true;
    });
    while (!server.IsRunning() && !finished)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));

    const std::string scheme = options.plain_http ? "http" : "https";
    const std::string info = "url=" + scheme + "://127.0.0.1:" + std::to_string(bound) + "\n" +
                             "port=" + std::to_string(bound) + "\n" + "cert=" + options.cert_file +
                             "\n" + "pid=" + std::to_string(getpid()) + "\n";
    halcyra::platform::ReplaceFileAtomically(ready_file, info);
    std::cout << info << std::flush;

    timespec tick{0, 200 * 1000 * 1000};
    while (!finished) {
      if (sigtimedwait(&stop_signals, nullptr, &tick) > 0) break;
    }
    server.Stop();
    listener.join();
    fs::remove(ready_file, ignored);
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "clearinghouse-sim: " << error.what() << "\n";
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Setting up the options may fail too; that is reported, not an abort.
  try {
    return Run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "clearinghouse-sim: " << error.what() << "\n";
  } catch (...) {
    std::cerr << "clearinghouse-sim: unexpected failure\n";
  }
  return 1;
}
