// What the desktop says about the active window, and what that makes of the
// front window. The platform reads the facts; the decisions here are plain.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "zoriva/control/ActivityReducer.hpp"
#include "zoriva/foundation/Rect.hpp"

namespace zoriva {

struct FrontWindowFacts {
    std::optional<std::string> windowClass{};                    // WM_CLASS's class, lower-cased
    std::optional<std::uint32_t> pid{};                          // _NET_WM_PID
    bool isViewable = false;                                     // mapped, and its ancestors too
    Rect clientRect{};                                           // desk points, without the frame
    std::optional<std::array<std::uint32_t, 4>> frameExtents{};  // left, right, top, bottom

    bool operator==(const FrontWindowFacts&) const = default;
};

// Windows of the application and of its display host carry this class.
inline constexpr const char* ownWindowClass = "zoriva";

// The window with its frame, when it is on screen and at least 40 by 40 points.
std::optional<Rect> frontWindowFrame(const FrontWindowFacts& facts);

// No facts (no active window, or no window manager to say which one is):
// a window without a frame. One of the application's own windows: `OwnProcess`.
FrontWindowObservation observeFrontWindow(const std::optional<FrontWindowFacts>& facts,
                                          std::uint32_t ownPid);

std::ostream& operator<<(std::ostream& out, const FrontWindowFacts& facts);

}  // namespace zoriva
