#include "platform/OsServices.h"

#include <sys/prctl.h>
#include <sys/utsname.h>
#include <uuid/uuid.h>

#include <cstdlib>
#include <regex>

namespace halcyra::platform {

std::string OsVersionText() {
  struct utsname names {};
  if (::uname(&names) != 0) return "0.0.0.0";
  static const std::regex kRelease(R"(^(\d+)\.(\d+)(?:\.(\d+))?)");
  std::cmatch match;
  if (!std::regex_search(names.release, match, kRelease)) return "0.0.0.0";
  std::string build = match[3].matched ? match[3].str() : "0";
  return std::to_string(kLinuxPlatformId) + "." + match[1].str() + "." + match[2].str() + "." +
         build;
}

std::string NewUuid() {
  uuid_t id;
  uuid_generate(id);
  if (uuid_is_null(id)) return {};
  char text[37];
  uuid_unparse_upper(id, text);
  return text;
}

void ProtectProcessSecrets() {
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

bool ProcessSecretsProtected() {
  return ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0;
}

std::string GetEnvironment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? value : "";
}

std::string ScrambleBytes(std::string_view bytes) {
  std::string out(bytes.rbegin(), bytes.rend());
  for (char& c : out) c = static_cast<char>(255 - static_cast<unsigned char>(c));
  return out;
}

}  // namespace halcyra::platform
