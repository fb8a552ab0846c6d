// Holding a button for at least `seconds` as the hold timer sees it: the
// test's clock moves on by one timer interval at a time, each followed by a
// tick, until the intervals cover `seconds`.
#pragma once

#include <cmath>
#include <functional>

#include "zoriva/widgets/ActionButton.hpp"

namespace zoriva::testing {

inline void holdFor(ActionButton& button, double seconds, const std::function<void(double)>& advance) {
    constexpr double interval = 0.016;
    for (int tick = 0; tick < int(std::ceil(seconds / interval)); ++tick) {
        advance(interval);
        button.pollHold();
    }
}

}  // namespace zoriva::testing
