// Which kind of session Zoriva runs in, and where its displays come from
// there; decided once, at start. Pure: the environment and what the session
// bus offers come in as values.
//
// A session is Wayland when XDG_SESSION_TYPE says so or a Wayland display is
// set (a compositor nested in an X session counts), else X11 when
// XDG_SESSION_TYPE says so or an X display is set. Under Wayland the displays
// come from mutter's DisplayConfig when it is on the bus; otherwise, and
// always under X11, from RandR when there is an X display (under Wayland,
// Xwayland's).
#pragma once

#include <ostream>
#include <string>

namespace zoriva {

enum class SessionType { x11, wayland, unknown };
enum class DisplaySource { randr, displayConfig, none };

struct SessionEnvironment {
    std::string sessionType{};     // XDG_SESSION_TYPE
    std::string waylandDisplay{};  // WAYLAND_DISPLAY
    std::string x11Display{};      // DISPLAY
    bool hasDisplayConfig = false;  // org.gnome.Mutter.DisplayConfig is on the session bus
};

struct SessionChoice {
    SessionType type = SessionType::unknown;
    DisplaySource displays = DisplaySource::none;

    bool operator==(const SessionChoice&) const = default;
};

SessionChoice chooseSession(const SessionEnvironment& environment);

// "x11", "wayland", "unknown"; "randr", "displayConfig", "none": the words of `--diagnose --json`.
const char* name(SessionType type);
const char* name(DisplaySource source);

std::ostream& operator<<(std::ostream& out, const SessionChoice& choice);

}  // namespace zoriva
