/*
 * Posts an XML body over HTTP or HTTPS with libcurl and puts the server's reply in the same
 * string. SendRequest builds the URL from the host, page and SSL flag. It takes its limits from
 * the object's fields or from environment variables, and it adds basic authentication when an
 * account is set. Transport failures, oversized replies and statuses outside 2xx become an error
 * number plus a message written into Body. The account password is wiped when it is replaced and
 * when the object is destroyed.
 */
#include "connector/broker/VEVidUvuZovuzov.h"

#include <curl/curl.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "connector/CurlHandles.h"
#include "platform/Cp1252.h"
#include "platform/OsServices.h"

namespace halcyra::connector::broker {
namespace {

// Used by NumberSetting when neither the field nor its environment variable gives a value: 30 s to
// connect, 5 min for the whole transfer, and a 64 MiB reply.
constexpr long kDefaultConnectTimeoutMs = 30000;
constexpr long kDefaultTimeoutMs = 300000;
constexpr long long kDefaultMaxReplyBytes = 64LL * 1024 * 1024;

using connector::CurlPtr;
using connector::InitCurlOnce;
using connector::SlistPtr;

// AppendReply collects the reply here; too_large records that the cap stopped the transfer, so
// SendRequest can report the size instead of a plain write error.
struct ReplyBuffer {
  std::string text;
  std::size_t limit = 0;
  bool too_large = false;
};

// libcurl write callback: returning fewer bytes than it was given aborts the transfer. Example:
// with limit 10 and 8 bytes held, a 3-byte chunk gives 11 > 10, so it is refused.
size_t AppendReply(char* data, size_t size, size_t count, void* target) {
  auto* reply = static_cast<ReplyBuffer*>(target);
  if (reply->text.size() + size * count > reply->limit) {
    // Stops the transfer: a reply this large is refused, not held in memory.
    reply->too_large = true;
    return 0;
  }
  reply->text.append(data, size * count);
  return size * count;
}

// Overwrites a secret before its memory is given back.
void Wipe(std::string& secret) {
  // The volatile stores cannot be dropped as dead writes, which they could be since the memory is
  // cleared right after.
  volatile char* bytes = secret.data();
  for (std::size_t i = 0; i < secret.size(); ++i) bytes[i] = 0;
  secret.clear();
}

// A negative explicit value means unset. The variable then counts only if it is all digits and
// under 19 characters, so stoll cannot overflow; "-5", "10ms" or "" give the fallback, and the
// result is never negative.
long long NumberSetting(long long explicit_value, const char* variable, long long fallback) {
  if (explicit_value >= 0) return explicit_value;
  std::string text = platform::GetEnvironment(variable);
  if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos &&
      text.size() < 19)
    return std::stoll(text);
  return fallback;
}

// Strips a port: "[::1]:8080" gives "[::1]" and "srv:443" gives "srv". A '[' with no ']' makes
// npos + 1 wrap to 0, which gives an empty name.
std::string HostOnly(const std::string& host) {
  if (!host.empty() && host.front() == '[') return host.substr(0, host.find(']') + 1);
  return host.substr(0, host.find(':'));
}

// Decides by the name alone: "localhost", the bracketed IPv6 loopback, or any name that starts
// with "127.".
bool IsLoopback(const std::string& host) {
  std::string name = HostOnly(host);
  return name == "localhost" || name == "[::1]" || name.rfind("127.", 0) == 0;
}

// Used only in the error message; unlisted statuses fall back by class, e.g. 302 gives
// "Redirection Not Followed" because redirects are never followed, and 418 gives "HTTP Error".
std::string ReasonPhrase(long status) {
  switch (status) {
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 413:
      return "Payload Too Large";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    default:
      if (status >= 300 && status < 400) return "Redirection Not Followed";
      return "HTTP Error";
  }
}

}  // namespace

VEVidUvuZovuzov::VEVidUvuZovuzov() {
  InitCurlOnce();
}

VEVidUvuZovuzov::~VEVidUvuZovuzov() {
  Wipe(account_password_);
}

void VEVidUvuZovuzov::SetAccountPassword(const std::string& value) {
  // A process that holds the account password must not leave it in a core file.
  platform::ProtectProcessSecrets();
  Wipe(account_password_);
  account_password_ = value;
}

std::string VEVidUvuZovuzov::Url() const {
  std::string page = page_path_;
  if (page.empty() || page.front() != '/') page.insert(page.begin(), '/');
  return std::string(use_ssl_ ? "https://" : "http://") + host_ + page;
}

// Body goes in as the request and comes out as the decoded reply with ErrNo 0, or as the error
// message with ErrNo set and false returned; either way the request text is overwritten.
bool VEVidUvuZovuzov::SendRequest(long Mode, std::string& Body, int& ErrNo) {
  (void)Mode;  // lists and single posts travel alike; the page tells them apart
  const std::string url = Url();
  // Error numbers share one space: 2 and 3 for setup failures, libcurl codes for transport
  // failures, and the HTTP status for refused replies.
  auto fail = [&](int number, const std::string& what) {
    ErrNo = number;
    Body = "ErrNo: " + std::to_string(number) + " " + what + " (" + url + ")";
    return false;
  };
  if (host_.empty()) return fail(3, "No server name is set");

  CurlPtr curl(curl_easy_init());
  if (!curl) return fail(2, "The HTTP client could not be started");
  CURL* handle = curl.get();

  ReplyBuffer reply;
  const long long max_reply =
      NumberSetting(max_reply_bytes_, "HALCYRA_BROKER_MAX_REPLY_BYTES", kDefaultMaxReplyBytes);
  reply.limit = static_cast<std::size_t>(max_reply);
  char error_text[CURL_ERROR_SIZE] = {};
  // An empty "Expect:" header stops libcurl from waiting for a 100-continue answer before it sends
  // a large body.
  SlistPtr headers(curl_slist_append(nullptr, "Content-Type: text/xml; charset=utf-8"));
  headers.reset(curl_slist_append(headers.release(), "Expect:"));

  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  // Only http and https URLs are accepted.
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_POST, 1L);
  // libcurl reads Body in place during perform, so Body is overwritten only after the transfer
  // ends.
  curl_easy_setopt(handle, CURLOPT_POSTFIELDS, Body.data());
  curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(Body.size()));
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(handle, CURLOPT_USERAGENT, "HalcyraLink");
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, AppendReply);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reply);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_text);
  // libcurl must not use signals for its timeouts, because the process may run other threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  // A redirect could carry the account to another host: never follow one.
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  // A reply that announces its size is refused before it is read.
  curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(max_reply));
  curl_easy_setopt(
      handle, CURLOPT_CONNECTTIMEOUT_MS,
      static_cast<long>(NumberSetting(connect_timeout_ms_, "HALCYRA_BROKER_CONNECT_TIMEOUT_MS",
                                      kDefaultConnectTimeoutMs)));
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS,
                   static_cast<long>(
                       NumberSetting(timeout_ms_, "HALCYRA_BROKER_TIMEOUT_MS", kDefaultTimeoutMs)));

  // The environment's proxies apply, but never to loopback servers.
  if (IsLoopback(host_)) curl_easy_setopt(handle, CURLOPT_NOPROXY, "*");

  // Peer and host-name checks are on for HTTPS; they do nothing for plain HTTP.
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  std::string ca_file =
      ca_file_.empty() ? platform::GetEnvironment("HALCYRA_BROKER_CAFILE") : ca_file_;
  if (!ca_file.empty()) {
    // The extra file comes in addition to the system's store.
    curl_easy_setopt(handle, CURLOPT_CAINFO, ca_file.c_str());
    // A missing or unreadable folder only means no CAPATH is set.
    std::error_code ignored;
    if (std::filesystem::is_directory("/etc/ssl/certs", ignored))
      curl_easy_setopt(handle, CURLOPT_CAPATH, "/etc/ssl/certs");
  }

  // Credentials are sent when either one is set, so an empty user name with a password still goes
  // out.
  if (!account_user_.empty() || !account_password_.empty()) {
    curl_easy_setopt(handle, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(handle, CURLOPT_USERNAME, account_user_.c_str());
    curl_easy_setopt(handle, CURLOPT_PASSWORD, account_password_.c_str());
  }

  CURLcode result = curl_easy_perform(handle);
  // too_large is checked first because a refusal in AppendReply surfaces as a write error, not as
  // CURLE_FILESIZE_EXCEEDED.
  if (reply.too_large || result == CURLE_FILESIZE_EXCEEDED)
    return fail(
        static_cast<int>(CURLE_FILESIZE_EXCEEDED),
        "The server's reply is larger than the limit of " + std::to_string(max_reply) + " bytes");
  if (result != CURLE_OK) {
    // libcurl's detailed message is preferred; the generic text for the code is used when the
    // buffer stayed empty.
    std::string detail = error_text[0] ? error_text : curl_easy_strerror(result);
    return fail(static_cast<int>(result), detail);
  }
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  // 3xx statuses end here too, because redirects are not followed.
  if (status < 200 || status >= 300) return fail(static_cast<int>(status), ReasonPhrase(status));

  ErrNo = 0;
  // Some servers answer in Windows-1252; their text is kept, not replaced.
  Body = platform::DecodeUtf8OrCp1252(reply.text);
  return true;
}

}  // namespace halcyra::connector::broker

HALCYRA_COMPONENT_LIBRARY(
    halcyra::platform::RegisterLibraryClass<halcyra::connector::broker::VEVidUvuZovuzov>();)
