#pragma once

#include <string_view>

namespace halcyra::platform {

// A named moment of work that must survive the process being killed there. When
// the environment variable HALCYRA_STOP_AT names the point ("name", or "name#N" for
// its N-th pass), the process kills itself there with SIGKILL, exactly as
// `kill -9` would at that moment; crash tests use it to stop a real process at each
// step in turn. Otherwise it does nothing. Thread-safe.
void StopPoint(std::string_view name);

}  // namespace halcyra::platform
