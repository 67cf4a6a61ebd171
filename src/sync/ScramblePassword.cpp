#include "sync/ScramblePassword.h"

#include "platform/Cp1252.h"

namespace halcyra::sync {

std::string ScramblePassword(const std::string& Text) {
  const std::string bytes = platform::EncodeCp1252(Text);
  std::string scrambled(bytes.rbegin(), bytes.rend());
  for (char& c : scrambled) {
    const unsigned code = static_cast<unsigned char>(c);
    c = static_cast<char>((code * kPasswordFactor + kPasswordOffset) % kPasswordModulus);
  }
  return platform::DecodeCp1252(scrambled);
}

}  // namespace halcyra::sync
