#pragma once

#include <functional>

namespace halcyra::platform {

// Every fixed wait goes through here. HALCYRA_WAIT_SCALE (a factor, 0 in tests)
// scales it, so no test sleeps for real seconds.
void Wait(long milliseconds);

// The one place where pending incoming notifications are delivered. Hooks run in
// the order they were added; a GUI host adds its event loop, a client its queue.
void DoEvents();

// Returns an id for RemoveDoEventsHook.
int AddDoEventsHook(std::function<void()> hook);
void RemoveDoEventsHook(int id);

}  // namespace halcyra::platform
