#include "x12utils/StoredControlNumber.h"

namespace halcyra::x12utils {

std::string StoredControlNumber(platform::database::Connection& connection, std::string_view table,
                                long long row) {
  // The envelope's header comes before the ISA, and both are short.
  constexpr std::size_t kInterchangeStart = 4096;
  constexpr std::string_view kAttribute = "ISA13=\"";
  const std::string start = connection.ReadValueStart(table, "Body", row, kInterchangeStart);
  const auto at = start.find(kAttribute);
  return at == std::string::npos ? std::string() : start.substr(at + kAttribute.size(), 9);
}

}  // namespace halcyra::x12utils
