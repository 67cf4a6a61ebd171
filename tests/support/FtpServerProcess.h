/*
 * Starts pure-ftpd as a child process for one test and stops it when the object is destroyed. The
 * constructor works in a fixed order under a temporary folder: it makes the home directory, the
 * optional TLS key and certificate, and a hashed password file compiled into pure-ftpd's database,
 * then chowns the home. It then picks a port, forks and execs the server, and blocks until a
 * connection to that port succeeds. Each shell step throws std::runtime_error on failure.
 * Available() is meant to be checked first, since the server needs the binary and root.
 */
#pragma once

// A real FTP server (pure-ftpd) on a free loopback port, for tests: one virtual user
// whose home (chroot) is a temporary folder. pure-ftpd runs in the foreground as
// root and is stopped by its process id. With tls, it refuses cleartext sessions,
// and its self-signed certificate (subjectAltName 127.0.0.1) is CertFile().
//
//   FtpServerProcess ftp("clinic", "Ftp#Pass2026");
//   ftp.Port(); ftp.Home();    // files there are what the user sees at "/"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackPort.h"
#include "TempFolder.h"

class FtpServerProcess {
 public:
  static constexpr const char* kProgram = "/usr/sbin/pure-ftpd";
  static constexpr unsigned kUid = 65534;  // nobody: pure-ftpd will not serve root

  static bool Available() { return std::filesystem::exists(kProgram) && geteuid() == 0; }

  FtpServerProcess(const std::string& user, const std::string& password, bool tls = false) {
    std::filesystem::create_directories(Home());
    // The folder is opened to 0755 so the unprivileged FTP user can reach its home beneath it.
    std::filesystem::permissions(root_.path(), std::filesystem::perms(0755));
    if (tls) {
      Run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout '" +
          root_.File("key.pem") + "' -out '" + root_.File("cert.pem") +
          "' -days 2 -subj /CN=localhost -addext subjectAltName=DNS:localhost,IP:127.0.0.1 "
          ">/dev/null 2>&1");
      // server.pem holds the certificate followed by the key, the single file handed to -2 below.
      std::ofstream(root_.File("server.pem")) << std::ifstream(root_.File("cert.pem")).rdbuf()
                                              << std::ifstream(root_.File("key.pem")).rdbuf();
    }
    // The password goes inside single quotes, so it must contain none; Output trims the trailing
    // newline so the hash fits one field.
    const std::string hash = Output("openssl passwd -6 '" + password + "'");
    // user:hash:uid:gid, an empty field, then the home; the "/./" suffix makes pure-ftpd chroot at
    // the part before it.
    std::ofstream(root_.File("users.passwd")) << user << ":" << hash << ":" << kUid << ":" << kUid
                                              << "::" << Home() << "/./::::::::::::\n";
    Run("pure-pw mkdb '" + root_.File("users.pdb") + "' -f '" + root_.File("users.passwd") + "'");
    // Tests call this again after putting files in the home.
    ChownHome();

    port_ = UnusedLoopbackPort();
    // The passive range follows the port so servers on different ports rarely overlap: port 41234
    // gives 31234 to 31434; ranges always fall within 30000 to 50200.
    const int passive_low = 30000 + (port_ % 20000);
    std::vector<std::string> args = {
        kProgram,
        "-S",
        "127.0.0.1," + std::to_string(port_),
        "-4",
        "-E",
        "-A",
        "-H",
        "-l",
        "puredb:" + root_.File("users.pdb"),
        "-p",
        std::to_string(passive_low) + ":" + std::to_string(passive_low + 200)};
    if (tls) {
      // -Y 2 makes TLS mandatory, and -2 names the combined certificate file.
      args.insert(args.end(), {"-Y", "2", "-2", root_.File("server.pem")});
    }
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      // stdout truncates ftp.log and stderr appends to it, so both streams end up in one log.
      std::freopen((root_.File("ftp.log")).c_str(), "w", stdout);
      std::freopen((root_.File("ftp.log")).c_str(), "a", stderr);
      std::vector<char*> argv;
      for (auto& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      // 127 is reached only if execv fails; WaitUntilListening then sees the early exit.
      _exit(127);
    }
    WaitUntilListening();
  }

  ~FtpServerProcess() {
    // pid_ is 0 when the child was already reaped.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    // Waits up to 500 × 10 ms = 5 s for a clean exit after SIGTERM, then kills the child and reaps
    // it with a blocking wait, so no zombie remains.
    for (int i = 0; i < 500; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  FtpServerProcess(const FtpServerProcess&) = delete;
  FtpServerProcess& operator=(const FtpServerProcess&) = delete;

  int Port() const { return port_; }
  std::string Home() const { return root_.path() + "/home"; }
  std::string CertFile() const { return root_.File("cert.pem"); }
  // Gives the FTP user the files a test put in its home.
  void ChownHome() const {
    Run("chown -R " + std::to_string(kUid) + ":" + std::to_string(kUid) + " '" + Home() + "'");
  }

 private:
  static void Run(const std::string& command) {
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
  }
  static std::string Output(const std::string& command) {
    // The command's exit status is not checked, so a failing command shows only as empty or wrong
    // output.
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("failed: " + command);
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    pclose(pipe);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
  }
  void WaitUntilListening() {
    for (int i = 0; i < 500; ++i) {
      // The exit check comes first, so a server that died reports at once instead of after 5 s of
      // refused connects; pid_ = 0 records that it is reaped.
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = 0;
        throw std::runtime_error("pure-ftpd exited before it listened");
      }
      // A new socket for each attempt, since one whose connect failed is not reused; at most 500
      // tries at 10 ms apart.
      int fd = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<uint16_t>(port_));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      bool up = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      close(fd);
      if (up) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    throw std::runtime_error("pure-ftpd did not start listening");
  }

  TempFolder root_;
  pid_t pid_ = 0;
  int port_ = 0;
};
