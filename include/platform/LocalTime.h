#pragma once

#include <string>

namespace halcyra::platform {

// The current local time written with a strftime format ("%Y%m%d %H:%M:%S"); the
// result is cut at 31 characters. Holds no state; safe from any thread.
std::string LocalTimeText(const char* format);

}  // namespace halcyra::platform
