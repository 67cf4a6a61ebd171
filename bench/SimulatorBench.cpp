// Requests per second of the simulated clearinghouse under concurrent clients:
//   1. N clients (one account each) submit claim documents to QvlDocFormSubmit.asp
//      for a fixed time; the simulator runs with --auto-ack, so each accepted document
//      queues a TA1 and a 997 for its account;
//   2. N clients drain their message lists from QvlDirList.asp, acknowledging each list
//      in the next request, until nothing waits.
// Each client keeps its HTTPS connection alive. At the end every account must have
// received exactly two messages per accepted document, none of them twice.
//
//   simulator_bench [--sim PATH] [--clients 20] [--seconds 5] [--list-size 5]
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <pugixml.hpp>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
  std::string sim;
  int clients = 20;
  double seconds = 5;
  int list_size = 5;
};

std::string Account(int i) {
  return "bench" + std::to_string(i);
}
std::string Password(int i) {
  return "Bench#Pass" + std::to_string(i);
}

std::string ClaimDocument(const std::string& user, long control) {
  char isa13[24];  // room for any long, so the compiler sees no truncation
  std::snprintf(isa13, sizeof isa13, "%09ld", control);
  return "<DATA UserName=\"" + user +
         "\" AppName=\"MEDORA\" AppVersion=\"1.0\" OSVersion=\"4.6.1.0\">"
         "<ISA ISA00=\"ISA\" ISA01=\"00\" ISA02=\"          \" ISA03=\"00\" ISA04=\"          \" "
         "ISA05=\"ZZ\" ISA06=\"593456789      \" ISA07=\"ZZ\" ISA08=\"HALCYRA01      \" "
         "ISA09=\"260105\" ISA10=\"1403\" ISA11=\"U\" ISA12=\"00401\" ISA13=\"" +
         std::string(isa13) +
         "\" ISA14=\"1\" ISA15=\"P\" ISA16=\":\"/>"
         "<GS GS00=\"GS\" GS01=\"HC\" GS02=\"MEDORA\" GS03=\"HALCYRA01\" GS04=\"20260105\" "
         "GS05=\"1403\" GS06=\"123\" GS07=\"X\" GS08=\"004010X098A1\"/>"
         "<ST ST00=\"ST\" ST01=\"837\" ST02=\"0001\"/><SE SE00=\"SE\" SE01=\"2\" SE02=\"0001\"/>"
         "<GE GE00=\"GE\" GE01=\"1\" GE02=\"123\"/><IEA IEA00=\"IEA\" IEA01=\"1\" IEA02=\"" +
         std::string(isa13) + "\"/></DATA>";
}

class Simulator {
 public:
  Simulator(const std::string& program, int clients) {
    char pattern[] = "/tmp/simbench-XXXXXX";
    state_ = mkdtemp(pattern);
    std::vector<std::string> args = {program, "--port", "0", "--state", state_, "--auto-ack"};
    for (int i = 0; i < clients; ++i) {
      args.push_back("--account");
      args.push_back(Account(i) + ":" + Password(i));
    }
    pid_ = fork();
    if (pid_ == 0) {
      std::vector<char*> argv;
      for (auto& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      if (FILE* log = std::freopen((state_ + "/sim.log").c_str(), "w", stdout)) (void)log;
      execv(argv[0], argv.data());
      _exit(127);
    }
    for (int i = 0; i < 3000 && port_ == 0; ++i) {
      std::ifstream in(state_ + "/sim.ready");
      std::string line;
      while (std::getline(in, line)) {
        if (line.rfind("port=", 0) == 0) port_ = std::stoi(line.substr(5));
        if (line.rfind("cert=", 0) == 0) cert_ = line.substr(5);
      }
      if (port_ == 0 || cert_.empty()) {
        port_ = 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    if (port_ == 0) throw std::runtime_error("the simulator did not start");
  }
  ~Simulator() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    std::error_code ignored;
    fs::remove_all(state_, ignored);
  }
  std::unique_ptr<httplib::SSLClient> Client(int i) const {
    auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", port_);
    client->set_ca_cert_path(cert_.c_str());
    client->enable_server_certificate_verification(true);
    client->set_keep_alive(true);
    client->set_basic_auth(Account(i).c_str(), Password(i).c_str());
    client->set_read_timeout(60, 0);
    return client;
  }

 private:
  std::string state_;
  pid_t pid_ = 0;
  int port_ = 0;
  std::string cert_;
};

struct Totals {
  std::atomic<long> requests{0};
  std::atomic<long> failures{0};
};

double Submit(const Simulator& sim, const Options& options, std::vector<long>& accepted) {
  Totals totals;
  const auto end = Clock::now() + std::chrono::duration<double>(options.seconds);
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int i = 0; i < options.clients; ++i) {
    threads.emplace_back([&, i] {
      auto client = sim.Client(i);
      long control = 1;
      while (Clock::now() < end) {
        auto result = client->Post("/QvlHIPAAEng/QvlDocFormSubmit.asp",
                                   ClaimDocument(Account(i), control++), "text/xml");
        ++totals.requests;
        if (result && result->status == 200 && result->body.find("EC=\"0\"") != std::string::npos)
          ++accepted[static_cast<std::size_t>(i)];
        else
          ++totals.failures;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  std::cout << "submit: " << totals.requests << " requests in " << elapsed
            << " s = " << static_cast<double>(totals.requests) / elapsed << " req/s, "
            << totals.failures << " failed\n";
  return static_cast<double>(totals.requests) / elapsed;
}

double Drain(const Simulator& sim, const Options& options, const std::vector<long>& accepted,
             bool& consistent) {
  Totals totals;
  std::vector<std::map<std::string, int>> seen(static_cast<std::size_t>(options.clients));
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int i = 0; i < options.clients; ++i) {
    threads.emplace_back([&, i] {
      auto client = sim.Client(i);
      std::vector<std::string> to_ack;
      auto& mine = seen[static_cast<std::size_t>(i)];
      for (int round = 0; round < 1000000; ++round) {
        std::string request = "<RQ><RH UN=\"" + Account(i) + "\" SZ=\"" +
                              std::to_string(options.list_size) +
                              "\" MM=\"True\" CP=\"1\"/><MsgIDs>";
        for (const auto& id : to_ack) request += "<Msg ID=\"" + id + "\"/>";
        request += "</MsgIDs></RQ>";
        auto result = client->Post("/qvlhipaaeng/QvlDirList.asp", request, "text/xml");
        ++totals.requests;
        pugi::xml_document reply;
        if (!result || result->status != 200 || !reply.load_string(result->body.c_str())) {
          ++totals.failures;
          continue;
        }
        to_ack.clear();
        for (pugi::xml_node msg : reply.child("DirList").children("Msg")) {
          std::string id = msg.attribute("MsgID").as_string();
          ++mine[id];
          to_ack.push_back(id);
        }
        if (to_ack.empty()) break;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  long delivered = 0, twice = 0, lost = 0;
  for (int i = 0; i < options.clients; ++i) {
    const auto& mine = seen[static_cast<std::size_t>(i)];
    long expected = 2 * accepted[static_cast<std::size_t>(i)];
    long got = static_cast<long>(mine.size());
    for (const auto& [id, count] : mine)
      if (count > 1) ++twice;
    delivered += got;
    if (got < expected) lost += expected - got;
    if (got > expected) twice += got - expected;
  }
  consistent = lost == 0 && twice == 0;
  std::cout << "drain:  " << totals.requests << " requests in " << elapsed
            << " s = " << static_cast<double>(totals.requests) / elapsed << " req/s, "
            << totals.failures << " failed; " << delivered << " messages delivered, " << lost
            << " lost, " << twice << " delivered twice\n";
  return static_cast<double>(totals.requests) / elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  options.sim = (fs::read_symlink("/proc/self/exe").parent_path() / "clearinghouse-sim").string();
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string name = argv[i];
    if (name == "--sim")
      options.sim = argv[i + 1];
    else if (name == "--clients")
      options.clients = std::atoi(argv[i + 1]);
    else if (name == "--seconds")
      options.seconds = std::atof(argv[i + 1]);
    else if (name == "--list-size")
      options.list_size = std::atoi(argv[i + 1]);
    else {
      std::cerr << "usage: simulator_bench [--sim PATH] [--clients N] [--seconds S] "
                   "[--list-size N]\n";
      return 2;
    }
  }
  try {
    Simulator sim(options.sim, options.clients);
    std::vector<long> accepted(static_cast<std::size_t>(options.clients), 0);
    Submit(sim, options, accepted);
    bool consistent = false;
    Drain(sim, options, accepted, consistent);
    if (!consistent) {
      std::cout << "FAILED: messages lost or delivered twice\n";
      return 1;
    }
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "simulator_bench: " << error.what() << "\n";
    return 1;
  }
}
