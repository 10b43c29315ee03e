#pragma once

// A call into a player that may block (a read stuck on a network share, a
// decoder that never returns) runs on a thread of its own: the caller waits
// at most a second, and a watchdog on the render worker's thread (the GUI
// thread when there is none) gives the call up timeoutMs after that
// thread's event loop runs again. With retry, a call given up is made again
// with a timeout half as long again, at most 50 times in all.
//
// A thread given up is never killed: it ends when its call returns, and
// what it finishes then no longer counts (the call was given up).

#include <cstdint>
#include <functional>

namespace OV2 {

// attempt: 0 for a first call. True when the call ended within the
// caller's wait.
bool runGuardedPlayerCall(std::function<void()> task, bool retry, int attempt, int timeoutMs);

// How many attempts the watchdogs gave up since the program started.
std::uint64_t abandonedGuardedPlayerCalls();

} // namespace OV2
