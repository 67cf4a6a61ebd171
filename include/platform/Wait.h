#pragma once

#include <functional>

namespace halcyra::platform {

// Every fixed wait goes through here. HALCYRA_WAIT_SCALE (a factor, 0 in tests)
// scales it, so no test sleeps for real seconds.
void Wait(long milliseconds);

// A fixed wait as HALCYRA_WAIT_SCALE makes it, for waits kept by an event loop's
// timers instead of Wait. A missing, unreadable or negative factor counts as 1.
// Reads the environment on each call: safe from any thread that does not change it.
long ScaledWaitMs(long milliseconds);

// The one place where pending incoming notifications are delivered. Hooks run in
// the order they were added; a GUI host adds its event loop, a client its queue.
void DoEvents();

// Returns an id for RemoveDoEventsHook.
int AddDoEventsHook(std::function<void()> hook);
void RemoveDoEventsHook(int id);

}  // namespace halcyra::platform
