// A viewable top-level window of the desk as capture sees it, read from the X
// server. Under a reparenting window manager the top-level is a frame, and
// its owner is that of the client window inside it.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>

#include "zoriva/capture/PixelRect.hpp"

namespace zoriva {

struct DeskWindow {
    std::uint32_t id = 0;
    PixelRect bounds{};  // on the screen, border included
    std::optional<std::uint32_t> processID{};   // _NET_WM_PID
    std::optional<std::string> applicationID{};  // the WM_CLASS class, as the window gives it
    bool opaque = true;  // false for a window with an alpha channel, which shows what lies beneath

    bool operator==(const DeskWindow&) const = default;
};

std::ostream& operator<<(std::ostream& out, const DeskWindow& window);

namespace CaptureWindowRules {

// The class every window of Zoriva and its display host carries.
inline constexpr std::string_view ownApplicationID = "zoriva";

// Whether a captured frame must leave the window out: it belongs to this
// process, carries Zoriva's class, or belongs to an excluded application.
// `excluded` holds normalized identifiers.
bool isLeftOut(const DeskWindow& window, std::uint32_t ownProcessID,
               const std::set<std::string>& excluded);

}  // namespace CaptureWindowRules

}  // namespace zoriva
