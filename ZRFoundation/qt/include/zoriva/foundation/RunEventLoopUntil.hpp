// For tests: runs Qt's event loop on this thread until a condition holds,
// checking it after each batch of events. Changes that arrive as no Qt event
// (another thread's future, a child's exit) are looked for at least every
// 20 ms.
#pragma once

#include <chrono>
#include <functional>

namespace zoriva::testing {

// True once `done` holds; false when it still does not after `patience`.
bool runEventLoopUntil(const std::function<bool()>& done,
                       std::chrono::milliseconds patience = std::chrono::seconds(5));

}  // namespace zoriva::testing
