/*
 * Checks `done` until it holds, calling `wait` with the time left between checks.
 */
#include "zoriva/foundation/Eventually.hpp"

namespace zoriva {

bool eventually(const std::function<bool()>& done, const std::function<bool(std::chrono::milliseconds left)>& wait,
                std::chrono::milliseconds patience) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + patience;
    while (!done()) {
        // Time left rounds up to whole milliseconds, so 0.4 ms left counts as 1; a passed deadline
        // or a wait returning false ends the loop with false.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || !wait(left)) return false;
    }
    return true;
}

}  // namespace zoriva
