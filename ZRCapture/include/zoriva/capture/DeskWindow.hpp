// A viewable top-level window of the desk as capture sees it, read from the X
// server. Under a reparenting window manager the top-level is a frame drawn
// by one client around a window of another, and an embedding client can hold
// a third client's window inside its own: a top-level is known by the owners
// of every window in it.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "zoriva/foundation/PixelRect.hpp"

namespace zoriva {

// Who one window belongs to, from its own properties.
struct WindowOwner {
    std::optional<std::uint32_t> processID{};    // _NET_WM_PID
    std::optional<std::string> applicationID{};  // the WM_CLASS class, as the window gives it
    bool isNotification = false;                  // _NET_WM_WINDOW_TYPE names NOTIFICATION

    bool isKnown() const { return processID || applicationID; }
    bool operator==(const WindowOwner&) const = default;
};

struct DeskWindow {
    std::uint32_t id = 0;
    PixelRect bounds{};  // on the screen, border included
    // The top-level's own owner first, then those of the windows inside it.
    std::vector<WindowOwner> owners{};
    bool opaque = true;  // false for a window with an alpha channel, which shows what lies beneath

    bool operator==(const DeskWindow&) const = default;
};

std::ostream& operator<<(std::ostream& out, const WindowOwner& owner);
std::ostream& operator<<(std::ostream& out, const DeskWindow& window);

namespace CaptureWindowRules {

// The class every window of Zoriva and its display host carries.
inline constexpr std::string_view ownApplicationID = "zoriva";

// Whether a captured frame must leave the window out: it belongs to this
// process, carries Zoriva's class, belongs to an excluded application or is
// a notification. `excluded` holds normalized identifiers.
bool isLeftOut(const WindowOwner& owner, std::uint32_t ownProcessID, const std::set<std::string>& excluded);
// A top-level is left out whole when any window in it is.
bool isLeftOut(const DeskWindow& window, std::uint32_t ownProcessID,
               const std::set<std::string>& excluded);

}  // namespace CaptureWindowRules

}  // namespace zoriva
