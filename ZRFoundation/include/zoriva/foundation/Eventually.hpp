// For tests that wait on another thread, process or server: checks `done`,
// and while it does not hold lets `wait` block until something may have
// changed (an event on a descriptor, a signal from a thread), for no longer
// than the time it is given, then checks again. `wait` answers false when
// nothing can change any more (its connection broke). The waiting is always
// the caller's event, never a fixed sleep.
//
//   eventually([&] { return frames > 2; },
//              [&](std::chrono::milliseconds left) { changed.wait_for(lock, left); return true; }, 10s);
#pragma once

#include <chrono>
#include <functional>

namespace zoriva {

// True once `done` holds; false when it still does not after `patience`, or
// `wait` gave up.
bool eventually(const std::function<bool()>& done, const std::function<bool(std::chrono::milliseconds left)>& wait,
                std::chrono::milliseconds patience);

}  // namespace zoriva
