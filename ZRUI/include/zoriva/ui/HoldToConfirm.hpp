// A button that fires only after being held, so a stray click cannot take
// the desk live or lift a panic. Times are seconds on one clock.
#pragma once

#include <optional>
#include <ostream>

namespace zoriva {

struct HoldToConfirm {
    static constexpr double halfSecond = 0.5;
    static constexpr const char* help = "Press and hold for half a second";

    double duration = halfSecond;
    std::optional<double> pressedAt{};
    bool hasFired = false;

    // Starts a new hold; a hold that fired before may fire again.
    void press(double at);
    // True once, at the first poll a full `duration` after the press.
    bool poll(double at);
    // Fires as `poll` would, then ends the hold.
    bool release(double at);
    // 0 before a press, 1 once fired (or with no duration), else the elapsed fraction.
    double progress(double at) const;

    bool operator==(const HoldToConfirm&) const = default;
};

std::ostream& operator<<(std::ostream& out, const HoldToConfirm& hold);

}  // namespace zoriva
