// What `zoriva --diagnose` reports: the kind of session and, under Wayland,
// what the desktop offers; the displays in desk order, the X
// extensions found or missing, whether capture can run here, the OpenGL
// context the compositor would draw with, whether each default hotkey works
// and whether the Stage can go on a virtual display, as text for people and as
// one JSON object for scripts and bug reports. The JSON keys are an interface:
// keep them stable.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "SessionChoice.hpp"
#include "VirtualDisplayDiagnosis.hpp"
#include "zoriva/capture/X11CapturePermission.hpp"
#include "zoriva/control/HotkeyStatus.hpp"
#include "zoriva/foundation/DisplayDescriptor.hpp"
#include "zoriva/render/GlDiagnostics.hpp"
#include "zoriva/wayland/DesktopOffer.hpp"
#include "zoriva/x11/X11Extensions.hpp"

namespace zoriva {

struct Diagnosis {
    std::string display{};                    // the X display, ":0"; empty without one
    SessionChoice session{};
    std::string waylandDisplay{};             // WAYLAND_DISPLAY
    std::optional<wayland::DesktopOffer> desktop{};  // under Wayland
    std::vector<DisplayDescriptor> displays{};  // desk order
    x11::X11Extensions extensions{};
    CaptureDiagnosis capture{};
    GlDiagnostics opengl{};
    std::vector<HotkeyStatus> hotkeys{};        // the default bindings, in order
    VirtualDisplayDiagnosis virtualDisplay{};
    std::string log{};                          // where the running Zoriva's log goes
};

std::string diagnosisText(const Diagnosis& diagnosis);
nlohmann::json diagnosisJson(const Diagnosis& diagnosis);

// Connects to $DISPLAY and, under Wayland, to the session bus, reads and
// prints. Returns the exit status: 0, or 2 with one line on `errors` when
// there is no usable X display and the session is not a Wayland one.
int runDiagnose(bool json, std::ostream& out, std::ostream& errors);

}  // namespace zoriva
