// What the activity monitor reports about the presenter's input.
#pragma once

#include <optional>
#include <ostream>
#include <variant>

#include "zoriva/foundation/DisplayID.hpp"
#include "zoriva/foundation/Point.hpp"
#include "zoriva/foundation/Rect.hpp"

namespace zoriva {

namespace activity {
struct Click {
    DisplayID display{};
    bool operator==(const Click&) const = default;
};
struct Scroll {
    DisplayID display{};
    bool operator==(const Scroll&) const = default;
};
struct Key {
    DisplayID display{};
    bool operator==(const Key&) const = default;
};
struct Cursor {
    DisplayID display{};
    Point point{};  // desk points
    bool operator==(const Cursor&) const = default;
};
struct MouseButton {
    bool isDown = false;
    bool operator==(const MouseButton&) const = default;
};
struct FrontWindow {
    std::optional<DisplayID> display{};
    std::optional<Rect> frame{};  // desk points
    bool operator==(const FrontWindow&) const = default;
};
}  // namespace activity

using ActivitySignal = std::variant<activity::Click, activity::Scroll, activity::Key,
                                    activity::Cursor, activity::MouseButton, activity::FrontWindow>;

// In the cases' namespace, where argument-dependent lookup finds it.
namespace activity {
std::ostream& operator<<(std::ostream& out, const ActivitySignal& signal);
}  // namespace activity

}  // namespace zoriva
