#pragma once

#include <httplib.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AccountStore.h"
#include "MessageStore.h"
#include "Pages.h"
#include "PersistentCounter.h"

namespace clearinghouse_sim {

struct ServerOptions {
  std::string state_folder;
  std::string data_folder;
  std::string cert_file;
  std::string key_file;
  bool test_hooks = false;
  bool plain_http = false;     // serve plain HTTP instead of HTTPS (broker tests only)
  bool auto_ack = false;       // queue a TA1 and a 997 for every accepted claim document
  bool claim_results = false;  // review claim documents and queue TA1, 997, notification
  std::size_t max_body_bytes = 64 * 1024 * 1024;  // larger request bodies get 413
  std::size_t max_threads = 256;                  // connection threads at most
};

// Switches a test turns on through /test/faults; each applies to pages only.
struct Faults {
  std::string page;        // only this page (any case); empty = every page
  int remaining = -1;      // requests still affected; -1 = until cleared
  int delay_ms = 0;        // answer only after this long
  bool drop = false;       // send headers, then close the connection
  bool refuse = false;     // 401 whatever the account
  int status = 0;          // answer with this HTTP status (500, ...)
  bool not_xml = false;    // answer 200 with a text that is not XML
  std::string ec;          // answer a reply whose root carries this EC ...
  std::string ed;          // ... and this ED
  bool no_status = false;  // answer a well-formed reply without EC and ED
  bool cp1252 = false;     // send the reply text in Windows-1252, not UTF-8
};

// The HTTPS server: Basic authentication, the pages, the fault switches, a log of
// what was received, and (with test hooks on) the /test/ endpoints. A request is
// authenticated from its headers before its body is read; only an authenticated
// request's body is read (up to max_body_bytes) and recorded. Requests run in
// parallel: the stores lock for themselves and no lock is held across file I/O.
class Server {
 public:
  explicit Server(const ServerOptions& options);

  bool Valid() { return server_->is_valid(); }
  AccountStore& Accounts() { return accounts_; }
  // Binds to 127.0.0.1; port 0 picks a free one. Returns the port or -1.
  int Bind(int port);
  void ListenAfterBind() { server_->listen_after_bind(); }
  bool IsRunning() { return server_->is_running(); }
  void Stop() { server_->stop(); }

 private:
  struct Received {
    std::int64_t seq;
    std::string page;
    std::string account;
    std::string body;
  };

  void HandlePage(const httplib::Request& request, httplib::Response& response,
                  const httplib::ContentReader& content_reader);
  void Record(const std::string& page, const std::string& account, const std::string& body);
  Faults TakeFault(const std::string& page);
  void AddTestHooks();

  ServerOptions options_;
  std::unique_ptr<httplib::Server> server_;
  AccountStore accounts_;
  MessageStore messages_;
  Pages pages_;
  PersistentCounter received_seq_;  // numbers of received/SEQ.xml, never reused
  std::mutex faults_mutex_;         // guards faults_ and faults_on_
  Faults faults_;
  bool faults_on_ = false;
  std::mutex received_mutex_;  // guards received_
  std::vector<Received> received_;
};

}  // namespace clearinghouse_sim
