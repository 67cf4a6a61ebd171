#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <string>

namespace halcyra::connector {

// The status a clearinghouse reply carries on its root: EC, the error code, and ED,
// its description. EC is a number: absent, blank or any form of 0 ("0", "00") is success.
// A code that is not a decimal number (or does not fit 32 bits) is an error of its
// own, never success and never number 0. Plain values; thread-safe.
struct ServerReplyStatus {
  bool success = true;
  bool numeric = true;      // false: EC is present but not a number
  std::int32_t number = 0;  // EC as a number when numeric
  std::string code;         // EC as sent
  std::string description;  // ED

  static ServerReplyStatus Of(const pugi::xml_node& root);
};

}  // namespace halcyra::connector
