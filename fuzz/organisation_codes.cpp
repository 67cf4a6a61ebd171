// The organisation codes file (TanwickCodes.xml beside the components) as a caller
// looks codes up in it: an organisation's own entry, entries selected by a path with
// and without a condition, a value below an entry. Each request reads the file anew.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzInput.h"
#include "ScratchFolder.h"
#include "platform/AutomationError.h"
#include "settings/CTWCodes.h"

using namespace halcyra;

namespace {

struct Request {
  const char* org;
  const char* parent;
  const char* location;
  const char* condition_node;
  const char* condition_value;
};

constexpr Request kRequests[] = {
    {"ACME", "Taxonomy", "", "", ""},
    {"ACME", "Payers/Payer", "Code", "", ""},
    {"BETA", "Payer", "Code", "State", "NY"},
    {"BETA", "Payer[State]", "Code", "State", "CA"},
    {"ACME", "Payers/Payer[Name='Third']", "Code", "", ""},
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  ::setenv("HALCYRA_HOME", fuzz::ScratchFolder().c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::WriteScratchFile(settings::CTWCodes::kFileName, fuzz::Text(data, size));
  const settings::CTWCodes codes;
  for (const Request& request : kRequests) {
    try {
      (void)codes.GetTWCode(request.org, request.parent, request.location, request.condition_node,
                            request.condition_value);
    } catch (const platform::AutomationError&) {
      // an unreadable file, no such organisation, or entries that do not fit: raised to
      // the caller
    }
  }
  return 0;
}
