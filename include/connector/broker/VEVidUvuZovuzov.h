#pragma once

#include <string>

#include "platform/ComponentRegistry.h"

namespace halcyra::connector::broker {

// Posts one XML text to one page of the clearinghouse's web server and hands back the
// reply. HTTPS peers are verified against the system's certificate store plus an
// optional extra CA file (for a self-signed server). The account travels as HTTP
// Basic authentication and never appears in a failure text.
//
// Settings beyond the five properties, read at every SendRequest: a Set* call wins,
// else the environment, else the default.
//   HALCYRA_BROKER_CAFILE              extra CA certificate file (PEM)
//   HALCYRA_BROKER_CONNECT_TIMEOUT_MS  connect timeout, default 30000
//   HALCYRA_BROKER_TIMEOUT_MS          whole-request timeout, default 300000
//   HALCYRA_BROKER_MAX_REPLY_BYTES     largest reply accepted, default 67108864 (64 MB);
//                                      a larger one fails with ErrNo 63
// A reply that is not valid UTF-8 is read as Windows-1252 and handed back in UTF-8.
// Setting the account password makes the process non-dumpable (no core file with it).
// Proxies come from the environment as libcurl reads them (http_proxy, https_proxy,
// no_proxy); loopback hosts are always reached directly.
// `VEVidUvuZovuzov` is the component's published (scrambled) name: deliberate.
class VEVidUvuZovuzov : public platform::AutomationObject {
 public:
  static constexpr const char* kProgId = "VEVidUvuZovuzov";

  VEVidUvuZovuzov();
  ~VEVidUvuZovuzov() override;
  VEVidUvuZovuzov(const VEVidUvuZovuzov&) = delete;
  VEVidUvuZovuzov& operator=(const VEVidUvuZovuzov&) = delete;

  void SetUseSSL(bool value) { use_ssl_ = value; }
  // Host name, optionally with ":port".
  void SetHost(const std::string& value) { host_ = value; }
  void SetAccountUser(const std::string& value) { account_user_ = value; }
  void SetAccountPassword(const std::string& value);
  void SetPagePath(const std::string& value) { page_path_ = value; }

  void SetCAFile(const std::string& value) { ca_file_ = value; }
  void SetConnectTimeoutMs(long value) { connect_timeout_ms_ = value; }
  void SetTimeoutMs(long value) { timeout_ms_ = value; }
  void SetMaxReplyBytes(long long value) { max_reply_bytes_ = value; }

  // Posts Body to PagePath on Host. Mode 1 marks list downloads, 0 everything else;
  // both are posted the same way. On success returns true, ErrNo 0 and the reply in
  // Body. On failure returns false, ErrNo the HTTP status (401 for a refused
  // account) or the transfer error number, and Body a text saying what failed,
  // starting "ErrNo: " and the number.
  virtual bool SendRequest(long Mode, std::string& Body, int& ErrNo);

  // The address requests go to, without credentials.
  std::string Url() const;

 private:
  bool use_ssl_ = false;
  std::string host_;
  std::string account_user_;
  std::string account_password_;
  std::string page_path_;
  std::string ca_file_;
  long connect_timeout_ms_ = -1;
  long timeout_ms_ = -1;
  long long max_reply_bytes_ = -1;
};

}  // namespace halcyra::connector::broker
