#pragma once

// A throw-away PostgreSQL cluster for tests: initdb into a temporary folder, the
// server on a free loopback port (listening on 127.0.0.1 only, its socket in the
// folder), stopped and removed with the object. Debian's PostgreSQL 15 programs;
// initdb refuses root, so as root the server runs as the unprivileged "postgres"
// user, which owns the folder. Clients connect as the cluster's own superuser
// "halcyra" without a password (trust, loopback only).
//
//   PostgresCluster cluster;                         // started
//   cluster.CreateDatabase("claims");
//   Connection db(cluster.ConnectionString("claims"));
//
// A cluster whose test process was killed before it could stop the server is
// stopped and removed by the next cluster started on the machine. One cluster can
// serve a whole test run: Detach leaves it running for the run's later processes,
// which Attach to it; the run's last step stops it (StopDetached). Not thread-safe.

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

#include "ChildProcess.h"
#include "LoopbackPort.h"

class PostgresCluster {
 public:
  static constexpr const char* kPrograms = "/usr/lib/postgresql/15/bin";
  static constexpr const char* kUser = "halcyra";

  PostgresCluster() {
    RemoveAbandoned();
    std::string pattern = (std::filesystem::temp_directory_path() / "halcyra-pg-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    std::ofstream(folder_ + "/owner") << getpid() << "\n";
    try {
      Start();
    } catch (const std::exception& error) {
      // The server's own words say why; the folder goes with Stop.
      const std::string why = error.what() + LogTail("initdb.log") + LogTail("server.log");
      Stop();
      throw std::runtime_error(why);
    }
  }
  ~PostgresCluster() {
    if (!detached_) Stop();
  }

  // A cluster another process started; this object never stops it.
  static std::unique_ptr<PostgresCluster> Attach(int port) {
    return std::unique_ptr<PostgresCluster>(new PostgresCluster(port));
  }
  // Leaves the server running when this object goes. It belongs to the parent
  // process (the test runner) from now on: when that has gone, the next cluster
  // started removes it.
  void Detach() {
    std::ofstream(folder_ + "/owner") << getppid() << "\n";
    detached_ = true;
  }
  // Stops and removes a detached cluster by its folder.
  static void StopDetached(const std::string& folder) {
    std::system(StopCommand(folder + "/data").c_str());
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;

  int Port() const { return port_; }
  const std::string& Folder() const { return folder_; }

  // A libpq keyword string for a database of the cluster.
  std::string ConnectionString(const std::string& database) const {
    return "host=127.0.0.1 port=" + std::to_string(port_) + " user=" + kUser +
           " dbname=" + database;
  }
  // The same as a URI.
  std::string Uri(const std::string& database) const {
    return "postgresql://" + std::string(kUser) + "@127.0.0.1:" + std::to_string(port_) + "/" +
           database;
  }

  // Names are the test's own: letters, digits and "_".
  void CreateDatabase(const std::string& name, const std::string& from_template = {}) const {
    Run(Program("createdb") + Client() + (from_template.empty() ? "" : " -T " + from_template) +
        " " + name);
  }
  // Ends the database's sessions first.
  void DropDatabase(const std::string& name) const {
    Run(Program("dropdb") + Client() + " --force " + name);
  }

  // Stops the server at once (a crash, as far as clients can tell); the folder stays
  // until the object goes.
  void Kill() const { Run(StopCommand(Data())); }

 private:
  explicit PostgresCluster(int port) : port_(port), detached_(true) {}

  std::string Data() const { return folder_ + "/data"; }
  std::string Client() const {
    return " -h 127.0.0.1 -p " + std::to_string(port_) + " -U " + kUser;
  }
  // Stops the server of a data folder at once, quietly.
  static std::string StopCommand(const std::string& data) {
    return AsOwner(Program("pg_ctl") + " -D " + Quoted(data) +
                   " -m immediate stop >/dev/null 2>&1");
  }
  static std::string Program(const std::string& name) {
    return std::string(kPrograms) + "/" + name;
  }

  // Runs as the folder's owner: "postgres" when this process is root.
  static std::string AsOwner(const std::string& command) {
    return geteuid() == 0 ? "runuser -u postgres -- sh -c " + Quoted(command) : command;
  }

  static void Run(const std::string& command) {
    if (std::system(command.c_str()) != 0)
      throw std::runtime_error("PostgreSQL test cluster: failed: " + command);
  }

  void Start() {
    if (geteuid() == 0) {
      const passwd* owner = getpwnam("postgres");
      if (!owner) throw std::runtime_error("PostgreSQL test cluster: no postgres user");
      if (chown(folder_.c_str(), owner->pw_uid, owner->pw_gid) != 0)
        throw std::runtime_error("PostgreSQL test cluster: cannot give the folder away");
    }
    Run(AsOwner(Program("initdb") + " -D " + Quoted(Data()) + " -U " + kUser +
                " -A trust -E UTF8 --locale=C.UTF-8 --no-sync >" + Quoted(folder_ + "/initdb.log") +
                " 2>&1"));
    port_ = UnusedLoopbackPort();
    const std::string options =
        "-p " + std::to_string(port_) +
        " -c listen_addresses=127.0.0.1 -c unix_socket_directories=" + folder_ +
        " -c fsync=off -c full_page_writes=off";
    Run(AsOwner(Program("pg_ctl") + " -D " + Quoted(Data()) + " -l " +
                Quoted(folder_ + "/server.log") + " -o \"" + options +
                "\" -w -t 60 start >/dev/null"));
    started_ = true;
  }

  void Stop() {
    if (started_) {
      std::system(StopCommand(Data()).c_str());
      started_ = false;
    }
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }

  // The end of one of the cluster's logs, for an error message.
  std::string LogTail(const std::string& name) const {
    std::ifstream log(folder_ + "/" + name);
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    return text.empty() ? ""
                        : "\n" + name + ": " +
                              text.substr(text.size() - std::min<std::size_t>(text.size(), 600));
  }

  // Clusters left behind by test processes that no longer run.
  static void RemoveAbandoned() {
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::temp_directory_path(), error)) {
      const std::string name = entry.path().filename().string();
      if (!name.starts_with("halcyra-pg-")) continue;
      pid_t owner = 0;
      std::ifstream(entry.path() / "owner") >> owner;
      if (owner <= 0 || kill(owner, 0) == 0 || errno != ESRCH) continue;
      const std::string data = (entry.path() / "data").string();
      if (std::filesystem::exists(data + "/postmaster.pid")) std::system(StopCommand(data).c_str());
      std::filesystem::remove_all(entry.path(), error);
    }
  }

  std::string folder_;
  int port_ = 0;
  bool started_ = false;
  bool detached_ = false;
};
