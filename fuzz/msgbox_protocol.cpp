// What the status window server reads from a client: a stream of lines, each split
// into unescaped fields whose arguments are numbers. Any field list must also come
// back unchanged through the writer's escaping (a reply carries text from the
// request).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "msgbox/protocol/MsgBoxProtocol.h"

using namespace halcyra::msgbox::protocol;

namespace {

void ReadRequest(const std::string& line) {
  const std::vector<std::string> fields = SplitMessage(line);
  if (fields.empty()) std::abort();
  for (const std::string& field : fields) {
    (void)ParseInteger(field);
    if (const auto number = ParseDouble(field)) (void)FormatDouble(*number);
  }
  std::string written = JoinMessage(fields);
  const auto taken = TakeLine(written);
  if (!taken || !written.empty() || SplitMessage(*taken) != fields) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string buffer = halcyra::fuzz::Text(data, size);
  while (const auto line = TakeLine(buffer)) ReadRequest(*line);
  return 0;
}
