#pragma once

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace halcyra::connector {

// What the libraries that talk through libcurl (the broker, the FTP client) share:
// the process-wide setup and owners for its handles. Internal to them; each links
// libcurl itself.

// libcurl's global setup, once per process and before the first handle; safe from
// any thread.
inline void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
// An easy handle and a header or command list, freed with their owner.
using CurlPtr = std::unique_ptr<CURL, CurlDeleter>;
using SlistPtr = std::unique_ptr<curl_slist, SlistDeleter>;

}  // namespace halcyra::connector
