#pragma once

// The simulated clearinghouse as a real process on a free loopback port, for tests.
// Link HalcyraTestSimulator (it builds the clearinghouse-sim program first). The
// program is looked up beside the test program (the build's bin folder) unless
// HALCYRA_CLEARINGHOUSE_SIM names it. The object owns the process and its state
// folder; it is not thread-safe.
//
//   SimulatorProcess sim(SimulatorProcess::Accounts{{"practice1", "Bayside#2026"}});
//   broker.SetHost(sim.Host());          // "127.0.0.1:PORT"
//   broker.SetCAFile(sim.CertFile());    // or HALCYRA_BROKER_CAFILE=sim.CertFile()
//   std::string id = sim.PutMessage("practice1", envelope.EnvelopeXML());
// PracticeSimulator.h has the practice's account ready made.

#include <sys/types.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "TempFolder.h"

struct SimulatorOptions {
  bool plain_http = false;     // HTTP instead of HTTPS
  bool auto_ack = false;       // a TA1 and a 997 queued for every accepted claim document
  bool claim_results = false;  // claim documents reviewed: TA1, 997 and claim results queued
};

// Less common ways to start the server.
struct SimulatorLaunch {
  std::string state_folder;             // reuse this state (a restart); default: a fresh one
  std::vector<std::string> extra_args;  // more command-line options
  std::string standard_input;           // fed to the server, then closed
};

class SimulatorProcess {
 public:
  struct ReceivedRequest {
    std::string page;
    std::string account;
    std::string body;
  };

  using Accounts = std::vector<std::pair<std::string, std::string>>;

  // Starts the server with these accounts (name, password).
  explicit SimulatorProcess(const Accounts& accounts = {}, SimulatorOptions options = {},
                            const SimulatorLaunch& launch = SimulatorLaunch());
  ~SimulatorProcess();
  SimulatorProcess(const SimulatorProcess&) = delete;
  SimulatorProcess& operator=(const SimulatorProcess&) = delete;

  // Stops the server with SIGTERM (SIGKILL when it does not end).
  void Stop();
  // Ends the server at once, as kill -9 does.
  void Kill();

  pid_t Pid() const { return pid_; }
  int Port() const { return port_; }
  // The value for the broker's Host.
  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
  // The server's self-signed certificate, the CA file for the broker.
  const std::string& CertFile() const { return cert_; }
  const std::string& StateFolder() const { return state_path_; }

  void AddAccount(const std::string& name, const std::string& password);

  // Queues a message (an Envelope element) for the account; returns its MsgID.
  std::string PutMessage(const std::string& account, const std::string& envelope_xml);

  // Queues a message built by the server from a short description (<TA1/>, <FA/>,
  // <Status/>, <Notification/>; see the simulator's README). Returns the MsgID and
  // the message's control number.
  std::pair<std::string, std::string> QueueAcknowledgement(const std::string& account,
                                                           const std::string& description);

  // MsgIDs still waiting for the account.
  std::vector<std::string> WaitingMessages(const std::string& account);

  // Requests the pages received, oldest first; only those of `page` when given.
  std::vector<ReceivedRequest> Received(const std::string& page = {});
  void ClearReceived();

  // A file joined from the parts posted to QvlMainRec.asp (see the simulator's README).
  struct ReceivedFile {
    std::string token, account, name, doc_id, control_number, formatted;
    long size = 0, total = 0, parts = 0;
    bool complete = false;
  };
  std::vector<ReceivedFile> ReceivedFiles();
  // The bytes joined so far for a FileToken.
  std::string ReceivedFileContent(const std::string& token);

  // A catalog joined from the blocks posted to QvlCatalogs.asp.
  struct ReceivedCatalog {
    std::string token, account, file_name, doc_id;
    long long size = 0;
    long block_total = 0, blocks = 0;
    bool complete = false;
  };
  std::vector<ReceivedCatalog> ReceivedCatalogs();
  // The bytes joined so far for a catalog's token.
  std::string ReceivedCatalogContent(const std::string& token);

  // Fault switches, as attributes: Page, Count, DelayMs, Drop, Refuse, Status, NotXml,
  // EC, ED, NoStatus (see apps/clearinghouse-sim/README.md).
  void SetFaults(const std::map<std::string, std::string>& switches);
  void ClearFaults();

 private:
  void Start(std::vector<std::string> args, const std::string& standard_input);
  void WaitUntilReady();
  std::string Call(const std::string& method, const std::string& path,
                   const std::string& body = {});

  TempFolder state_;
  bool plain_http_ = false;
  std::string state_path_;
  pid_t pid_ = 0;
  int port_ = 0;
  std::string cert_;
};
