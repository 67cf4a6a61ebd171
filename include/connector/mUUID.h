#pragma once

#include <string>

namespace halcyra::connector::mUUID {

// A fresh UUID in upper case 8-4-4-4-12 form; "" when the generator fails.
std::string NewToken();

}  // namespace halcyra::connector::mUUID
