// The simulated clearinghouse under restarts, kill -9, hostile and many clients.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "PracticeAccount.h"
#include "SelfSignedCertificate.h"
#include "SimulatorBroker.h"
#include "SimulatorProcess.h"
#include "TempFolder.h"
#include "connector/broker/VEVidUvuZovuzov.h"
#include "connector/envelope/QvlEnvelope.h"
#include "platform/FileIo.h"

namespace fs = std::filesystem;

namespace {

const char* kDirList = "/qvlhipaaeng/QvlDirList.asp";
const char* kDocuments = "/qvlhipaaeng/QvlGetIntDocs.asp";
const char* kSubmit = "/QvlHIPAAEng/QvlDocFormSubmit.asp";

struct Answer {
  bool ok = false;
  int err_no = 0;
  std::string body;
};

Answer Post(const SimulatorProcess& sim, const std::string& page, const std::string& body,
            const std::string& user = kUser, const std::string& password = kPassword,
            long timeout_ms = -1) {
  halcyra::connector::broker::VEVidUvuZovuzov broker;
  PointAtSimulator(broker, sim, user, password, page);
  if (timeout_ms > 0) broker.SetTimeoutMs(timeout_ms);
  Answer answer;
  answer.body = body;
  answer.ok = broker.SendRequest(0, answer.body, answer.err_no);
  return answer;
}

std::string ListRequest(const std::string& user, const std::vector<std::string>& acks) {
  std::string text = "<RQ><RH UN=\"" + user + "\" SZ=\"50\" MM=\"True\" CP=\"1\"/><MsgIDs>";
  for (const auto& id : acks) text += "<Msg ID=\"" + id + "\"/>";
  return text + "</MsgIDs></RQ>";
}

std::vector<std::string> Listed(const std::string& reply) {
  pugi::xml_document document;
  document.load_string(reply.c_str());
  std::vector<std::string> ids;
  for (pugi::xml_node msg : document.child("DirList").children("Msg"))
    ids.push_back(msg.attribute("MsgID").as_string());
  return ids;
}

std::string Envelope(const std::string& control) {
  halcyra::connector::envelope::QvlEnvelope envelope;
  envelope.Header().SetMsgDocID("0");
  envelope.Body().SetBodyRowDelimiter("~");
  envelope.Body().AddSegment().SetSegmentText("TA1*" + control + "*260105*1403*A*000");
  return envelope.EnvelopeXML();
}

std::set<long long> ReceivedLogNumbers(const std::string& state) {
  std::set<long long> numbers;
  for (const auto& file : fs::directory_iterator(state + "/received"))
    if (file.path().extension() == ".xml") numbers.insert(std::stoll(file.path().stem().string()));
  return numbers;
}

std::string ClaimDocument(long control) {
  char isa13[16];
  std::snprintf(isa13, sizeof isa13, "%09ld", control);
  return std::string(
             "<DATA UserName=\"practice1\"><ISA ISA05=\"ZZ\" ISA06=\"593456789      \" "
             "ISA07=\"ZZ\" ISA08=\"HALCYRA01      \" ISA09=\"260105\" ISA10=\"1403\" "
             "ISA13=\"") +
         isa13 +
         "\" ISA15=\"P\"/><GS GS01=\"HC\" GS02=\"MEDORA\" GS03=\"HALCYRA01\" GS06=\"1\"/>"
         "<ST ST01=\"837\" ST02=\"0001\"/></DATA>";
}

SimulatorLaunch InState(const std::string& folder) {
  SimulatorLaunch launch;
  launch.state_folder = folder;
  return launch;
}

SimulatorLaunch WithArguments(std::vector<std::string> arguments, std::string input = {}) {
  SimulatorLaunch launch;
  launch.extra_args = std::move(arguments);
  launch.standard_input = std::move(input);
  return launch;
}

long PeakMemoryKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

}  // namespace

TEST(ClearinghouseSimHardening, MessageIdsAndLogNumbersAreNeverReusedAfterAKill) {
  TempFolder state;
  std::vector<std::string> old_ids;
  std::set<long long> old_log;
  {
    SimulatorProcess sim(SimulatorProcess::Accounts{{kUser, kPassword}}, {}, InState(state.path()));
    for (const char* control : {"000000001", "000000002", "000000003"})
      old_ids.push_back(sim.PutMessage(kUser, Envelope(control)));
    // Every message is fetched and acknowledged, so no file is left to count from.
    Answer listed = Post(sim, kDirList, ListRequest(kUser, {}));
    ASSERT_TRUE(listed.ok) << listed.body;
    EXPECT_EQ(Listed(listed.body), old_ids);
    ASSERT_TRUE(Post(sim, kDirList, ListRequest(kUser, old_ids)).ok);
    EXPECT_TRUE(sim.WaitingMessages(kUser).empty());
    old_log = ReceivedLogNumbers(state.path());
    ASSERT_EQ(old_log.size(), 2u);
    sim.Kill();
  }
  SimulatorProcess sim({}, {}, InState(state.path()));
  const std::string fresh = sim.PutMessage(kUser, Envelope("000000004"));
  for (const auto& id : old_ids) EXPECT_GT(std::stoll(fresh), std::stoll(id));

  // A late acknowledgement of the old ids must not remove the new message.
  Answer stale = Post(sim, kDirList, ListRequest(kUser, old_ids));
  ASSERT_TRUE(stale.ok) << stale.body;
  EXPECT_EQ(Listed(stale.body), std::vector<std::string>{fresh});

  std::set<long long> log = ReceivedLogNumbers(state.path());
  ASSERT_EQ(log.size(), old_log.size() + 1);
  EXPECT_GT(*log.rbegin(), *old_log.rbegin());
}

TEST(ClearinghouseSimHardening, OnlyAuthenticatedRequestsAreReadAndRecordedUpToTheLimit) {
  SimulatorProcess sim(SimulatorProcess::Accounts{{kUser, kPassword}}, {},
                       WithArguments({"--max-body-bytes", "100000"}));
  const long memory_before = PeakMemoryKb(sim.Pid());

  Answer refused = Post(sim, kDocuments, "<Rq/>", kUser, "wrong");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.err_no, 401);
  // Large unauthenticated bodies are neither kept nor held in memory.
  for (int i = 0; i < 3; ++i) {
    Answer big = Post(sim, kDocuments, std::string(30 * 1024 * 1024, 'x'), kUser, "wrong");
    EXPECT_FALSE(big.ok);
  }
  Answer too_large = Post(sim, kDocuments, "<Rq>" + std::string(200000, 'x') + "</Rq>");
  EXPECT_FALSE(too_large.ok);
  EXPECT_EQ(too_large.err_no, 413) << too_large.body;
  EXPECT_TRUE(sim.Received().empty());
  EXPECT_TRUE(ReceivedLogNumbers(sim.StateFolder()).empty());
#ifdef __SANITIZE_ADDRESS__
  // The sanitizer's shadow memory and quarantine alone add tens of megabytes per thread.
  constexpr long kPeakGrowthKb = 160 * 1024;
#else
  constexpr long kPeakGrowthKb = 40 * 1024;
#endif
  EXPECT_LT(PeakMemoryKb(sim.Pid()) - memory_before, kPeakGrowthKb) << "kB more at the peak";

  Answer accepted = Post(sim, kDocuments, "<Rq UN=\"practice1\"/>");
  EXPECT_TRUE(accepted.ok) << accepted.body;
  ASSERT_EQ(sim.Received().size(), 1u);
  EXPECT_EQ(sim.Received()[0].body, "<Rq UN=\"practice1\"/>");
  EXPECT_EQ(ReceivedLogNumbers(sim.StateFolder()).size(), 1u);
}

TEST(ClearinghouseSimHardening, StateFilesArePrivate) {
  SimulatorProcess sim(SimulatorProcess::Accounts{{kUser, kPassword}}, {.auto_ack = true});
  sim.PutMessage(kUser, Envelope("000000009"));
  ASSERT_TRUE(Post(sim, kSubmit, ClaimDocument(10)).ok);
  ASSERT_TRUE(Post(sim, kDocuments, "<Rq/>").ok);
  int files = 0;
  EXPECT_EQ(fs::status(sim.StateFolder()).permissions(), fs::perms::owner_all);
  for (const auto& entry : fs::recursive_directory_iterator(sim.StateFolder())) {
    struct stat info {};
    ASSERT_EQ(lstat(entry.path().c_str(), &info), 0);
    if (S_ISDIR(info.st_mode)) {
      EXPECT_EQ(info.st_mode & 07777, 0700u) << entry.path();
    } else {
      EXPECT_EQ(info.st_mode & 07777, 0600u) << entry.path();
      ++files;
    }
  }
  EXPECT_GE(files, 8) << "accounts, certificate, key, messages, log, counters";
}

TEST(ClearinghouseSimHardening, AnExpiredOrExpiringCertificateIsRenewed) {
  for (auto lifetime : {std::chrono::hours(-1), std::chrono::hours(2)}) {
    TempFolder state;
    const std::string cert = state.File("cert.pem");
    clearinghouse_sim::WriteSelfSignedCertificate(cert, state.File("key.pem"), lifetime);
    ASSERT_FALSE(clearinghouse_sim::CertificateValidFor(cert, std::chrono::hours(24)));
    SimulatorProcess sim(SimulatorProcess::Accounts{{kUser, kPassword}}, {}, InState(state.path()));
    EXPECT_TRUE(clearinghouse_sim::CertificateValidFor(cert, std::chrono::hours(24)));
    Answer answer = Post(sim, kDocuments, "<Rq/>");
    EXPECT_TRUE(answer.ok) << answer.body;
  }
  // A certificate with time to run is kept.
  TempFolder state;
  const std::string cert = state.File("cert.pem");
  clearinghouse_sim::WriteSelfSignedCertificate(cert, state.File("key.pem"));
  const std::string before = halcyra::platform::ReadFileBytes(cert);
  SimulatorProcess sim(SimulatorProcess::Accounts{{kUser, kPassword}}, {}, InState(state.path()));
  EXPECT_EQ(halcyra::platform::ReadFileBytes(cert), before);
}

TEST(ClearinghouseSimHardening, AccountsFromAFileAndStandardInputStayOutOfTheProcessList) {
  TempFolder folder;
  const std::string file = folder.File("accounts.txt");
  halcyra::platform::WriteFileBytes(file, "filer:File#Pass2026\r\n\nsecond:Second#Pass26\n");
  SimulatorProcess sim(
      {}, {},
      WithArguments({"--accounts-file", file, "--accounts-stdin"}, "piper:Pipe#Pass2026\n"));
  for (auto [user, password] : {std::pair{"filer", "File#Pass2026"},
                                {"second", "Second#Pass26"},
                                {"piper", "Pipe#Pass2026"}}) {
    Answer answer = Post(sim, kDocuments, "<Rq/>", user, password);
    EXPECT_TRUE(answer.ok) << user << ": " << answer.body;
  }
  std::string command_line =
      halcyra::platform::ReadFileBytes("/proc/" + std::to_string(sim.Pid()) + "/cmdline");
  EXPECT_EQ(command_line.find("Pass"), std::string::npos);
}

TEST(ClearinghouseSimHardening, AStaleReadyFileIsRemovedAtStart) {
  TempFolder state;
  const std::string ready = state.File("sim.ready");
  halcyra::platform::WriteFileBytes(ready,
                                    "url=https://127.0.0.1:1\nport=1\ncert=/nonexistent\npid=1\n");
  // A port in use makes the server stop after its start-up: the stale file must be gone.
  int busy = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(busy, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(busy, 1), 0);
  socklen_t length = sizeof address;
  getsockname(busy, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string port = std::to_string(ntohs(address.sin_port));
  const std::string program =
      (fs::read_symlink("/proc/self/exe").parent_path() / "clearinghouse-sim").string();
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execl(program.c_str(), program.c_str(), "--state", state.path().c_str(), "--port", port.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(busy);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  EXPECT_FALSE(fs::exists(ready));

  // Started again, it writes its own.
  halcyra::platform::WriteFileBytes(ready,
                                    "url=https://127.0.0.1:1\nport=1\ncert=/nonexistent\npid=1\n");
  SimulatorProcess sim(SimulatorProcess::Accounts{{kUser, kPassword}}, {}, InState(state.path()));
  EXPECT_NE(sim.Port(), 1);
  EXPECT_TRUE(Post(sim, kDocuments, "<Rq/>").ok);
}

TEST(ClearinghouseSimHardening, AMalformedFormattedBodyIsAnsweredWithAnErrorText) {
  SimulatorProcess sim(SimulatorProcess::Accounts{{kUser, kPassword}});
  for (const char* chunk : {"[i99999999999]", "[i-99999999999]"}) {
    Answer answer = Post(sim, "/qvlhipaaeng/SubmitFormattedBody.asp",
                         std::string("<EnvelopeFormattedBody UUID=\"0A1B2C3D-0000-4000-8000-"
                                     "00000000000A\" Chunk=\"1\" Commit=\"1\"><![CDATA[") +
                             chunk + "]]></EnvelopeFormattedBody>");
    ASSERT_TRUE(answer.ok) << chunk << ": " << answer.body;
    EXPECT_EQ(answer.body.rfind("ERROR:", 0), 0u) << answer.body;
  }
}

TEST(ClearinghouseSimHardening, IdleConnectionsDoNotHoldUpOtherClients) {
  SimulatorProcess sim(SimulatorProcess::Accounts{{kUser, kPassword}});
  // More idle connections than any fixed pool of workers would have.
  std::vector<int> idle;
  for (int i = 0; i < 40; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(sim.Port()));
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    idle.push_back(fd);
  }
  // Well under the time the server waits for an idle client before dropping it.
  Answer answer = Post(sim, kDocuments, "<Rq/>", kUser, kPassword, 3000);
  EXPECT_TRUE(answer.ok) << answer.body;
  for (int fd : idle) close(fd);
}

TEST(ClearinghouseSimHardening, AChangedPasswordIsNotRememberedAsTheOldOne) {
  SimulatorProcess sim(SimulatorProcess::Accounts{{kUser, kPassword}});
  ASSERT_TRUE(Post(sim, kDocuments, "<Rq/>").ok);  // verified once: remembered
  sim.AddAccount(kUser, "Changed#2026");
  Answer old_password = Post(sim, kDocuments, "<Rq/>");
  EXPECT_FALSE(old_password.ok);
  EXPECT_EQ(old_password.err_no, 401);
  EXPECT_TRUE(Post(sim, kDocuments, "<Rq/>", kUser, "Changed#2026").ok);
  EXPECT_FALSE(Post(sim, kDocuments, "<Rq/>", kUser, "Changed#2027").ok);
}

TEST(ClearinghouseSimHardening, ConcurrentClientsLoseNoMessageAndGetNoneTwice) {
  constexpr int kClients = 8;
  constexpr int kDocumentsEach = 6;
  SimulatorProcess::Accounts accounts;
  for (int i = 0; i < kClients; ++i)
    accounts.push_back({"client" + std::to_string(i), "Client#Pass" + std::to_string(i)});
  SimulatorProcess sim(accounts, {.auto_ack = true});

  std::atomic<int> failures{0};
  std::vector<std::map<std::string, int>> seen(kClients);
  auto run = [&](auto work) {
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i) threads.emplace_back(work, i);
    for (auto& thread : threads) thread.join();
  };
  run([&](int i) {
    for (int d = 0; d < kDocumentsEach; ++d) {
      std::string document = ClaimDocument(100 * i + d);
      Answer answer = Post(sim, kSubmit, document, accounts[static_cast<std::size_t>(i)].first,
                           accounts[static_cast<std::size_t>(i)].second);
      if (!answer.ok || answer.body.find("EC=\"0\"") == std::string::npos) ++failures;
    }
  });
  run([&](int i) {
    const auto& [user, password] = accounts[static_cast<std::size_t>(i)];
    std::vector<std::string> acks;
    for (int round = 0; round < 100; ++round) {
      Answer answer = Post(sim, kDirList, ListRequest(user, acks), user, password);
      if (!answer.ok) {
        ++failures;
        return;
      }
      acks = Listed(answer.body);
      for (const auto& id : acks) ++seen[static_cast<std::size_t>(i)][id];
      if (acks.empty()) return;
    }
  });
  EXPECT_EQ(failures, 0);
  std::set<std::string> all;
  for (const auto& mine : seen) {
    EXPECT_EQ(mine.size(), 2u * kDocumentsEach);
    for (const auto& [id, count] : mine) {
      EXPECT_EQ(count, 1) << id;
      EXPECT_TRUE(all.insert(id).second) << "id " << id << " went to two accounts";
    }
  }
}
