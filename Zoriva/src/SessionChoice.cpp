/*
 * Picks the session type and the display source from plain environment values, and names both for
 * diagnostics and streams. Wayland is tested first, so a Wayland display set inside an X session
 * wins, and DisplayConfig is used only under Wayland.
 */
#include "SessionChoice.hpp"

namespace zoriva {

SessionChoice chooseSession(const SessionEnvironment& environment) {
    SessionType type = SessionType::unknown;
    if (environment.sessionType == "wayland" || !environment.waylandDisplay.empty()) {
        type = SessionType::wayland;
    } else if (environment.sessionType == "x11" || !environment.x11Display.empty()) {
        type = SessionType::x11;
    }
    // Example: sessionType "x11" and WAYLAND_DISPLAY "wayland-1" with DisplayConfig give {wayland,
    // displayConfig}. Without DisplayConfig but with DISPLAY ":0" they give {wayland, randr}.
    if (type == SessionType::wayland && environment.hasDisplayConfig) return {type, DisplaySource::displayConfig};
    return {type, environment.x11Display.empty() ? DisplaySource::none : DisplaySource::randr};
}

const char* name(SessionType type) {
    switch (type) {
        case SessionType::x11: return "x11";
        case SessionType::wayland: return "wayland";
        case SessionType::unknown: break;
    }
    return "unknown";
}

const char* name(DisplaySource source) {
    switch (source) {
        case DisplaySource::randr: return "randr";
        case DisplaySource::displayConfig: return "displayConfig";
        case DisplaySource::none: break;
    }
    return "none";
}

std::ostream& operator<<(std::ostream& out, const SessionChoice& choice) {
    return out << "SessionChoice(" << name(choice.type) << ", " << name(choice.displays) << ")";
}

}  // namespace zoriva
