/*
 * Moves files between a local folder and one FTP folder through libcurl, with a new easy handle
 * for each request. PutFile uploads one file under a hidden temporary name and renames it on the
 * server after the data is sent. GetFiles lists the remote folder and downloads each new matching
 * name to a hidden local file, then renames it into place; it can also delete the remote copy and
 * pass the name to file_handler_. Both methods build URLs with FolderUrl, apply CommonOptions, and
 * report failure through Fail. The password is zeroed whenever it is replaced and when the client
 * is destroyed.
 */
#include "connector/ftp/CFtpClient.h"

#include <curl/curl.h>
#include <fnmatch.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>

#include "connector/CurlHandles.h"
#include "platform/OsServices.h"

namespace fs = std::filesystem;

namespace halcyra::connector::ftp {
namespace {

// This limits only the connection phase. A running transfer has no overall limit, only the stall
// check below.
constexpr long kConnectTimeoutSeconds = 30;
// A transfer slower than 1 byte/s for a minute has stalled.
constexpr long kLowSpeedTimeSeconds = 60;

using connector::CurlPtr;
using connector::InitCurlOnce;
using connector::SlistPtr;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The zeros are written through a volatile pointer so the compiler cannot drop the stores as dead
// before clear() sets the length to zero.
void Wipe(std::string& secret) {
  volatile char* bytes = secret.data();
  for (std::size_t i = 0; i < secret.size(); ++i) bytes[i] = 0;
  secret.clear();
}

// A name that stays inside its folder and cannot end an FTP command early.
bool IsPlainFileName(const std::string& name) {
  // Empty, "." and ".." are refused first. Any byte below 0x20, DEL, '/' or '\\' then refuses the
  // whole name. Bytes from 0x80 up pass, so UTF-8 names are kept.
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
  return true;
}

bool MatchesMask(const std::string& mask, const std::string& name) {
  // Empty, "*" and "*.*" match every name. Given to fnmatch, "*.*" would need a dot, so a name
  // such as "README" would be skipped.
  if (mask.empty() || mask == "*.*" || mask == "*") return true;
  return fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

std::string Escape(CURL* handle, const std::string& text) {
  std::unique_ptr<char, decltype(&curl_free)> escaped(
      curl_easy_escape(handle, text.data(), static_cast<int>(text.size())), &curl_free);
  return escaped ? std::string(escaped.get()) : std::string();
}

// Returning the full byte count tells libcurl the data was taken. Any other value would abort the
// listing transfer.
size_t AppendText(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

}  // namespace

CFtpClient::CFtpClient() {
  InitCurlOnce();
}

CFtpClient::~CFtpClient() {
  Wipe(password_);
}

// The old password is zeroed before it is overwritten, so a shorter new value leaves no tail of
// the old one in the buffer.
void CFtpClient::SetFtpPassword(const std::string& value) {
  Wipe(password_);
  password_ = value;
}

bool CFtpClient::Fail(const std::string& what) {
  const bool absolute = !remote_folder_.empty() && remote_folder_.front() == '/';
  last_error_ = what + " (ftp://" + host_ + ":" + std::to_string(port_) + (absolute ? "" : "/") +
                remote_folder_ + ")";
  return false;
}

// ftp://host:port/ + the escaped folder segments + "/"; an absolute folder keeps
// its leading "/" as %2F.
std::string CFtpClient::FolderUrl() const {
  CurlPtr handle(curl_easy_init());
  std::string url = "ftp://" + host_ + ":" + std::to_string(port_) + "/";
  if (!remote_folder_.empty() && remote_folder_.front() == '/') url += "%2F";
  std::stringstream segments(remote_folder_);
  std::string segment;
  while (std::getline(segments, segment, '/'))
    if (!segment.empty()) url += Escape(handle.get(), segment) + "/";
  return url;
}

namespace {

// The options every request shares.
void CommonOptions(CURL* handle, const std::string& user, const std::string& password,
                   const std::string& ca_file, char* error_text) {
  // Only the ftp scheme is allowed. TLS is requested with AUTH TLS, and the session continues in
  // plain FTP if the server refuses it.
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(handle, CURLOPT_USERNAME, user.c_str());
  curl_easy_setopt(handle, CURLOPT_PASSWORD, password.c_str());
  curl_easy_setopt(handle, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
  curl_easy_setopt(handle, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
  if (!ca_file.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, ca_file.c_str());
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  // With kLowSpeedTimeSeconds, this aborts a transfer that moves less than 1 byte per second for
  // 60 seconds.
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, kLowSpeedTimeSeconds);
}

std::string Describe(CURLcode code, const char* error_text) {
  // Prefers the detailed text libcurl wrote into the buffer, and falls back to the generic text
  // for the code when the buffer is empty.
  std::string text = *error_text ? error_text : curl_easy_strerror(code);
  return "FTP error " + std::to_string(static_cast<int>(code)) + ": " + text;
}

}  // namespace

bool CFtpClient::PutFile(const std::string& LocalName, const std::string& RemoteName) {
  last_error_.clear();
  if (!IsPlainFileName(LocalName) || !IsPlainFileName(RemoteName))
    return Fail("Not a plain file name: " + RemoteName);
  const std::string local = (fs::path(local_folder_) / LocalName).string();
  FilePtr file(std::fopen(local.c_str(), "rb"));
  if (!file) return Fail("Cannot read " + local + ": " + std::strerror(errno));
  std::error_code size_error;
  // A size error is not fatal. Without CURLOPT_INFILESIZE_LARGE, libcurl reads the file until end
  // of file.
  const auto size = fs::file_size(local, size_error);

  CurlPtr curl(curl_easy_init());
  if (!curl) return Fail("The FTP client could not be started");
  CURL* handle = curl.get();
  char error_text[CURL_ERROR_SIZE] = {};
  CommonOptions(handle, user_, password_,
                ca_file_.empty() ? platform::GetEnvironment("HALCYRA_FTP_CAFILE") : ca_file_,
                error_text);
  // The data goes to ".name.part" first, and the RNFR/RNTO pair in POSTQUOTE is sent after the
  // upload. A reader of the folder therefore sees "a.txt" only after ".a.txt.part" is complete.
  const std::string temporary = "." + RemoteName + ".part";
  const std::string url = FolderUrl() + Escape(handle, temporary);
  SlistPtr rename(curl_slist_append(nullptr, ("RNFR " + temporary).c_str()));
  rename.reset(curl_slist_append(rename.release(), ("RNTO " + RemoteName).c_str()));
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(handle, CURLOPT_READDATA, file.get());
  if (!size_error)
    curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
  curl_easy_setopt(handle, CURLOPT_FTP_CREATE_MISSING_DIRS,
                   static_cast<long>(CURLFTP_CREATE_DIR_RETRY));
  curl_easy_setopt(handle, CURLOPT_POSTQUOTE, rename.get());
  CURLcode code = curl_easy_perform(handle);
  // A failed rename also ends up here, because libcurl reports a failed POSTQUOTE command as a
  // failure of the whole request.
  if (code != CURLE_OK) return Fail(Describe(code, error_text) + " putting " + RemoteName);
  return true;
}

bool CFtpClient::GetFiles(long Mode) {
  last_error_.clear();
  // Cleared first, so after any return fetched_ names only the files stored by this call,
  // including those stored before a later failure.
  fetched_.clear();
  if (Mode != 0) return Fail("Unsupported download mode " + std::to_string(Mode));
  std::error_code folder_error;
  if (!fs::is_directory(local_folder_, folder_error))
    return Fail("Local folder not found: " + local_folder_);
  const std::string ca_file =
      ca_file_.empty() ? platform::GetEnvironment("HALCYRA_FTP_CAFILE") : ca_file_;
  char error_text[CURL_ERROR_SIZE] = {};

  // The names in the remote folder.
  std::string listing;
  {
    CurlPtr curl(curl_easy_init());
    if (!curl) return Fail("The FTP client could not be started");
    CommonOptions(curl.get(), user_, password_, ca_file, error_text);
    curl_easy_setopt(curl.get(), CURLOPT_URL, FolderUrl().c_str());
    curl_easy_setopt(curl.get(), CURLOPT_DIRLISTONLY, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, AppendText);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &listing);
    CURLcode code = curl_easy_perform(curl.get());
    if (code != CURLE_OK) return Fail(Describe(code, error_text) + " listing");
  }

  std::istringstream lines(listing);
  std::string name;
  while (std::getline(lines, name)) {
    // Listing lines end in CRLF, so the CR left behind by getline is removed.
    if (!name.empty() && name.back() == '\r') name.pop_back();
    if (!IsPlainFileName(name) || !MatchesMask(mask_, name)) continue;
    const fs::path target = fs::path(local_folder_) / name;
    std::error_code exists_error;
    if (fs::exists(target, exists_error)) continue;  // the earlier copy is not sent yet
    // The data goes to ".b.csv.ftp-part" for "b.csv", so the target name appears only after a
    // complete, flushed download.
    const fs::path partial = fs::path(local_folder_) / ("." + name + ".ftp-part");

    CurlPtr curl(curl_easy_init());
    if (!curl) return Fail("The FTP client could not be started");
    CURL* handle = curl.get();
    CommonOptions(handle, user_, password_, ca_file, error_text);
    const std::string url = FolderUrl() + Escape(handle, name);
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    CURLcode code;
    {
      FilePtr file(std::fopen(partial.c_str(), "wb"));
      if (!file) return Fail("Cannot write " + partial.string() + ": " + std::strerror(errno));
      curl_easy_setopt(handle, CURLOPT_WRITEDATA, file.get());
      code = curl_easy_perform(handle);
      // A flush failure turns an otherwise successful transfer into a write error, so a file with
      // lost data is never renamed into place.
      if (std::fflush(file.get()) != 0 && code == CURLE_OK) code = CURLE_WRITE_ERROR;
    }
    std::error_code ignored;
    if (code == CURLE_REMOTE_FILE_NOT_FOUND) {
      fs::remove(partial, ignored);  // a folder, or gone since the listing
      continue;
    }
    if (code != CURLE_OK) {
      fs::remove(partial, ignored);
      return Fail(Describe(code, error_text) + " getting " + name);
    }
    std::error_code rename_error;
    fs::rename(partial, target, rename_error);
    if (rename_error) {
      fs::remove(partial, ignored);
      return Fail("Cannot store " + target.string() + ": " + rename_error.message());
    }
    fetched_.push_back(name);

    if (download_option_) {
      SlistPtr remove(curl_slist_append(nullptr, ("DELE " + name).c_str()));
      CurlPtr deleter(curl_easy_init());
      if (!deleter) return Fail("The FTP client could not be started");
      CommonOptions(deleter.get(), user_, password_, ca_file, error_text);
      curl_easy_setopt(deleter.get(), CURLOPT_URL, FolderUrl().c_str());
      // NOBODY means the request itself transfers nothing. The folder URL only moves the session
      // into the folder where DELE runs.
      curl_easy_setopt(deleter.get(), CURLOPT_NOBODY, 1L);
      // After the (empty) request, so in the folder the URL changed into.
      curl_easy_setopt(deleter.get(), CURLOPT_POSTQUOTE, remove.get());
      code = curl_easy_perform(deleter.get());
      if (code != CURLE_OK) return Fail(Describe(code, error_text) + " removing " + name);
    }
    // A handler that returns false stops after this file without setting an error.
    if (file_handler_ && !file_handler_(name)) break;
  }
  return true;
}

}  // namespace halcyra::connector::ftp

HALCYRA_COMPONENT_LIBRARY(
    halcyra::platform::RegisterLibraryClass<halcyra::connector::ftp::CFtpClient>();)
