/*
 * Gathers what can be learned about the session, the displays, X extensions, capture, OpenGL,
 * hotkeys and the virtual display into one Diagnosis, then prints it as plain text or as JSON.
 * runDiagnose fills the record in stages: the session from the environment over a private D-Bus
 * connection, the X-side facts only when an X connection opens, and the portal and mutter offers
 * only in a Wayland session. diagnosisText and diagnosisJson each render the same record on their
 * own, mostly through per-part describe and toJson helpers. Without X outside a Wayland session it
 * writes the open error and returns 2; otherwise it returns 0.
 */
#include "Diagnosis.hpp"

#include <spdlog/fmt/fmt.h>

#include <QDBusConnection>

#include "InstanceDirectory.hpp"
#include "LogLocation.hpp"
#include "SessionProbe.hpp"
#include "zoriva/control/X11HotkeyProbe.hpp"
#include "zoriva/topology/DisplayConfigProbe.hpp"
#include "zoriva/topology/DisplayProbe.hpp"
#include "zoriva/topology/X11DesktopScale.hpp"
#include "zoriva/x11/EventRouter.hpp"
#include "zoriva/x11/X11Connection.hpp"

namespace zoriva {

namespace {

// Tags appended after the refresh rate, each led by a comma: a built-in main display gives ",
// main, built-in", and one that is neither gives an empty string.
std::string flags(const DisplayDescriptor& display) {
    std::string text;
    if (display.isMain) text += ", main";
    if (display.isBuiltin) text += ", built-in";
    return text;
}

// An empty list reads "none", so lines such as "X extensions missing:" never end bare.
std::string listOrNone(const std::vector<std::string>& items) {
    return items.empty() ? "none" : fmt::format("{}", fmt::join(items, ", "));
}

// Any value other than x11 prints as surfaceless.
std::string platformName(GlContext::Platform platform) {
    return platform == GlContext::Platform::x11 ? "x11" : "surfaceless";
}

const char* yesNo(bool value) { return value ? "yes" : "no"; }

// Without capabilities only the probe's error is shown. Otherwise the output is the renderer and
// version, then the feature flags and limits, then the compositor verdict: an empty shortfall
// means it can run, else the shortfall names what it needs. An unknown platform prints "?".
std::string describe(const GlDiagnostics& gl) {
    if (!gl.capabilities) return fmt::format("OpenGL: unavailable: {}\n", gl.error);
    const GlCapabilities& c = *gl.capabilities;
    std::string text = fmt::format("OpenGL: {}, {}, on {}\n", c.renderer, c.version,
                                   gl.platform ? platformName(*gl.platform) : "?");
    text += fmt::format("  GLSL {}; core profile {}, surfaceless context {}, texture views {}, robustness {}, "
                        "timer query {}, program binary {}, software renderer {}; max texture {}, "
                        "uniform offset alignment {}\n",
                        c.shadingLanguageVersion, yesNo(c.coreProfile), yesNo(c.surfacelessContext),
                        yesNo(c.textureView), yesNo(c.robustness), yesNo(c.timerQuery), yesNo(c.programBinary),
                        yesNo(c.softwareRenderer), c.maxTextureSize, c.uniformBufferOffsetAlignment);
    const std::string shortfall = c.shortfall();
    text += shortfall.empty() ? "  Compositor: can run\n" : fmt::format("  Compositor: cannot run, needs {}\n", shortfall);
    return text;
}

// Both branches emit the same keys. When OpenGL is unavailable, everything but error is null; when
// it is available, error is an empty string.
nlohmann::json toJson(const GlDiagnostics& gl) {
    if (!gl.capabilities) {
        return {{"platform", nullptr}, {"renderer", nullptr}, {"version", nullptr},
                {"shadingLanguageVersion", nullptr}, {"capabilities", nullptr}, {"shortfall", nullptr},
                {"error", gl.error}};
    }
    const GlCapabilities& c = *gl.capabilities;
    // An unknown platform becomes JSON null where the text form prints "?".
    return {{"platform", gl.platform ? nlohmann::json(platformName(*gl.platform)) : nlohmann::json()},
            {"renderer", c.renderer},
            {"version", c.version},
            {"shadingLanguageVersion", c.shadingLanguageVersion},
            {"capabilities", {{"majorVersion", c.majorVersion},
                              {"minorVersion", c.minorVersion},
                              {"coreProfile", c.coreProfile},
                              {"surfacelessContext", c.surfacelessContext},
                              {"textureView", c.textureView},
                              {"robustness", c.robustness},
                              {"timerQuery", c.timerQuery},
                              {"programBinary", c.programBinary},
                              {"softwareRenderer", c.softwareRenderer},
                              {"maxTextureSize", c.maxTextureSize},
                              {"uniformBufferOffsetAlignment", c.uniformBufferOffsetAlignment}}},
            {"shortfall", c.shortfall()},
            {"error", ""}};
}

// Text and JSON forms of an optional version: "none" or null when no version is present.
std::string versionOrNone(const std::optional<std::uint32_t>& version) {
    return version ? std::to_string(*version) : "none";
}

nlohmann::json versionOrNull(const std::optional<std::uint32_t>& version) {
    return version ? nlohmann::json(*version) : nlohmann::json();
}

// The session line names the Wayland display only when there is one. The portal and mutter lines
// follow only when a desktop offer was probed, and runDiagnose probes one only in a Wayland
// session.
std::string describe(const Diagnosis& diagnosis) {
    std::string text = fmt::format("Session: {}", name(diagnosis.session.type));
    if (!diagnosis.waylandDisplay.empty()) text += fmt::format(" (Wayland display {})", diagnosis.waylandDisplay);
    text += fmt::format(", displays from {}\n", name(diagnosis.session.displays));
    if (!diagnosis.desktop) return text;
    const wayland::DesktopOffer& offer = *diagnosis.desktop;
    text += fmt::format("  Portal: ScreenCast {} (sources: {}; cursor: {}), RemoteDesktop {}\n",
                        versionOrNone(offer.portalScreenCast), listOrNone(offer.sourceTypes),
                        listOrNone(offer.cursorModes), versionOrNone(offer.portalRemoteDesktop));
    text += fmt::format("  mutter: DisplayConfig {}, ScreenCast {}, RemoteDesktop {}\n", yesNo(offer.mutterDisplayConfig),
                        versionOrNone(offer.mutterScreenCast), versionOrNone(offer.mutterRemoteDesktop));
    return text;
}

// Null when nothing was probed, so the "desktop" key is still always written by diagnosisJson.
nlohmann::json toJson(const std::optional<wayland::DesktopOffer>& desktop) {
    if (!desktop) return nullptr;
    return {{"portal", {{"screenCast", versionOrNull(desktop->portalScreenCast)},
                        {"sourceTypes", desktop->sourceTypes},
                        {"cursorModes", desktop->cursorModes},
                        {"remoteDesktop", versionOrNull(desktop->portalRemoteDesktop)}}},
            {"mutter", {{"displayConfig", desktop->mutterDisplayConfig},
                        {"screenCast", versionOrNull(desktop->mutterScreenCast)},
                        {"remoteDesktop", versionOrNull(desktop->mutterRemoteDesktop)}}}};
}

}  // namespace

// Displays are numbered from 1 in the order the probe returned them. For example, a 1920×1080 main
// display at (0, 0) and 60 Hz gives "frame 1920×1080 at (0, 0), 1920×1080 pixels, 60.00 Hz, main",
// provided its pixel size equals its frame.
std::string diagnosisText(const Diagnosis& diagnosis) {
    // An empty display name prints as none. The JSON form writes it as it stands.
    std::string text = fmt::format("X display {}\n", diagnosis.display.empty() ? "none" : diagnosis.display);
    text += describe(diagnosis);
    text += fmt::format("Displays ({}, in desk order):\n", diagnosis.displays.size());
    int number = 1;
    for (const DisplayDescriptor& display : diagnosis.displays) {
        text += fmt::format("  {}. {} [{}]\n", number++, display.name, display.id.raw);
        text += fmt::format("     frame {}×{} at ({}, {}), {}×{} pixels, {:.2f} Hz{}\n", display.frame.width,
                            display.frame.height, display.frame.x, display.frame.y, display.pixelSize.width,
                            display.pixelSize.height, display.refreshHz, flags(display));
    }
    text += fmt::format("X extensions found: {}\n", listOrNone(diagnosis.extensions.found()));
    text += fmt::format("X extensions missing: {}\n", listOrNone(diagnosis.extensions.missing()));
    text += describe(diagnosis.capture);
    text += describe(diagnosis.opengl);
    text += fmt::format("Hotkeys ({}):\n", diagnosis.hotkeys.size());
    for (const HotkeyStatus& hotkey : diagnosis.hotkeys) {
        // Keys and titles are padded to 22 and 48 columns so the rows line up. fmt pads but does
        // not cut, so a longer value pushes the following columns right.
        text += fmt::format("  {:<22} {:<48} {}\n", hotkey.keys, hotkey.title, hotkey.state);
    }
    text += describe(diagnosis.virtualDisplay);
    text += fmt::format("Log: {}\n", diagnosis.log);
    return text;
}

// Unlike the text form, each display here also carries its scale.
nlohmann::json diagnosisJson(const Diagnosis& diagnosis) {
    nlohmann::json displays = nlohmann::json::array();
    for (const DisplayDescriptor& display : diagnosis.displays) {
        displays.push_back({
            {"id", display.id.raw},
            {"name", display.name},
            {"frame", {{"x", display.frame.x}, {"y", display.frame.y}, {"width", display.frame.width},
                       {"height", display.frame.height}}},
            {"pixelSize", {{"width", display.pixelSize.width}, {"height", display.pixelSize.height}}},
            {"scale", display.scale},
            {"refreshHz", display.refreshHz},
            {"isMain", display.isMain},
            {"isBuiltin", display.isBuiltin},
        });
    }
    return {{"display", diagnosis.display},
            {"session", {{"type", name(diagnosis.session.type)},
                         {"waylandDisplay", diagnosis.waylandDisplay},
                         {"displays", name(diagnosis.session.displays)}}},
            {"desktop", toJson(diagnosis.desktop)},
            {"displays", displays},
            {"extensions", {{"found", diagnosis.extensions.found()}, {"missing", diagnosis.extensions.missing()}}},
            {"capture", toJson(diagnosis.capture)},
            {"opengl", toJson(diagnosis.opengl)},
            {"hotkeys", diagnosis.hotkeys},
            {"virtualDisplay", toJson(diagnosis.virtualDisplay)},
            {"log", diagnosis.log}};
}

namespace {

// In the desktop's points, as the running application reads them.
std::vector<DisplayDescriptor> readDisplays(x11::X11Connection& connection) {
    // The probe asks the scale for pixels-per-point through the lambda. The router and scale are
    // locals that only need to outlive this one readDisplays call.
    x11::EventRouter router(connection);
    const X11DesktopScale scale(connection, router);
    return DisplayProbe(connection, [&scale] { return scale.pixelsPerPoint(); }).readDisplays({});
}

}  // namespace

int runDiagnose(bool json, std::ostream& out, std::ostream& errors) {
    // A private connection: the shared one warns when made before a QCoreApplication.
    const QString busName = QStringLiteral("zoriva-diagnose");
    // A factory rather than one connection: every call asks Qt for the bus under the same name,
    // and Qt hands back the already-open connection while that name is in use.
    const auto bus = [&busName] { return QDBusConnection::connectToBus(QDBusConnection::SessionBus, busName); };
    const SessionEnvironment environment = readSessionEnvironment(bus);
    // The virtual display starts with a reason it cannot be made. Only an opened X connection
    // replaces that with a real diagnosis.
    Diagnosis diagnosis{.session = chooseSession(environment),
                        .waylandDisplay = environment.waylandDisplay,
                        .opengl = GlDiagnostics::probe(),
                        .virtualDisplay = {.reason = "there is no X display, on which the Stage's virtual display is made"},
                        .log = describeLogLocation(runningInstanceLogTarget(instancePaths().socket))};
    const auto opened = x11::X11Connection::open();
    // A Wayland session carries on without X, using the D-Bus probes alone. Any other session
    // without X fails with exit status 2.
    if (!opened.connection && diagnosis.session.type != SessionType::wayland) {
        errors << "zoriva: " << opened.error << "\n";
        return 2;
    }
    if (opened.connection) {
        x11::X11Connection& connection = *opened.connection;
        diagnosis.display = connection.displayName();
        diagnosis.displays = readDisplays(connection);
        diagnosis.extensions = connection.extensions();
        diagnosis.capture = diagnoseCapture(connection.displayName());
        diagnosis.hotkeys = probeDefaultHotkeys(connection);
        diagnosis.virtualDisplay = diagnoseVirtualDisplay(connection);
    } else {
        // Capture is still diagnosed without X, given no display name.
        diagnosis.capture = diagnoseCapture(std::nullopt);
    }
    if (diagnosis.session.type == SessionType::wayland) {
        // When displays come from mutter's DisplayConfig, its list replaces any list read from X.
        if (diagnosis.session.displays == DisplaySource::displayConfig) {
            diagnosis.displays = DisplayConfigProbe(bus()).readDisplays({});
        }
        diagnosis.desktop = wayland::DesktopOffer::probe(bus());
        // Closes the named private connection after the Wayland probes have used it.
        QDBusConnection::disconnectFromBus(busName);
    }
    if (json) {
        // The JSON is indented by two spaces per level.
        out << diagnosisJson(diagnosis).dump(2) << "\n";
    } else {
        out << diagnosisText(diagnosis);
    }
    return 0;
}

}  // namespace zoriva
