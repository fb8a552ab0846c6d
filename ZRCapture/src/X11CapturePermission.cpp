/*
 * Turns the capture probe into the permission states the rest of the program asks about, and into
 * diagnostic reports. Every query reconnects and probes again through probeCaptureEnvironment, so
 * each answer reflects the server at that moment and nothing about the probe is cached. The only
 * stored state is a boolean under requestedKey in the settings store. It lets status tell an
 * unusable setup the user already asked about (denied) from one never asked about (unknown).
 * diagnoseCapture runs the same probe, and toJson and describe render its result through one fixed
 * list of extension names.
 */
#include "zoriva/capture/X11CapturePermission.hpp"

#include <sstream>

#include "X11CaptureExtensions.hpp"
#include "zoriva/foundation/RawValue.hpp"
#include "zoriva/foundation/SettingsStore.hpp"
#include "zoriva/foundation/ZRLog.hpp"

namespace zoriva {

X11CapturePermission::X11CapturePermission(SettingsStore& defaults, std::optional<std::string> displayName)
    : m_defaults(defaults), m_displayName(std::move(displayName)) {}

CaptureSupport X11CapturePermission::probe() const {
    return CaptureSupport::judge(probeCaptureEnvironment(m_displayName ? m_displayName->c_str() : nullptr));
}

PermissionState X11CapturePermission::status() {
    // Granted whenever the probe says usable, whatever the stored flag holds.
    if (probe().usable) return PermissionState::granted;
    return m_defaults.boolean(requestedKey).value_or(false) ? PermissionState::denied : PermissionState::unknown;
}

bool X11CapturePermission::request() {
    // The flag is written before probing, so even a failed request makes later status calls report
    // denied instead of unknown.
    m_defaults.setBoolean(requestedKey, true);
    const CaptureSupport support = probe();
    if (!support.usable) ZRLog::logger("capture")->error("Screen capture is not available: {}", support.reason);
    return support.usable;
}

void X11CapturePermission::openSystemSettings() {
    ZRLog::logger("capture")->info("No settings to open: on X11 capture needs an X11 session whose server offers "
                                   "Composite, DAMAGE, MIT-SHM and RENDER. {}",
                                   reason());
}

std::string X11CapturePermission::reason() { return probe().reason; }

CaptureDiagnosis diagnoseCapture(const std::optional<std::string>& displayName) {
    const CaptureSupport support =
        CaptureSupport::judge(probeCaptureEnvironment(displayName ? displayName->c_str() : nullptr));
    // Unlike status, an unusable result is always denied here; the stored request flag plays no
    // part.
    return {support.usable ? PermissionState::granted : PermissionState::denied, support.reason, support.extensions};
}

namespace {

// The pointers point into found, so the list must not outlive it; both callers use it only within
// one loop.
std::vector<std::pair<const char*, const CaptureExtensions::Version*>> versions(const CaptureExtensions& found) {
    return {{"Composite", &found.composite}, {"DAMAGE", &found.damage}, {"MIT-SHM", &found.shm},
            {"RENDER", &found.render},       {"XFIXES", &found.xfixes}, {"RandR", &found.randr}};
}

}  // namespace

nlohmann::json toJson(const CaptureDiagnosis& diagnosis) {
    nlohmann::json extensions = nlohmann::json::object();
    // Without extension data the field is an empty JSON object; otherwise each name maps to
    // "major.minor", e.g. "0.4", or to null when the extension is absent.
    if (diagnosis.extensions) {
        for (const auto& [name, version] : versions(*diagnosis.extensions)) {
            extensions[name] = version->present ? nlohmann::json(std::to_string(version->major) + "." +
                                                                 std::to_string(version->minor))
                                                : nlohmann::json(nullptr);
        }
    }
    return {{"permission", std::string(rawValue(diagnosis.permission))},
            {"reason", diagnosis.reason},
            {"extensions", extensions}};
}

std::string describe(const CaptureDiagnosis& diagnosis) {
    std::ostringstream out;
    out << "Capture: " << rawValue(diagnosis.permission);
    if (!diagnosis.reason.empty()) out << " (" << diagnosis.reason << ")";
    out << "\n";
    if (!diagnosis.extensions) return out.str();
    for (const auto& [name, version] : versions(*diagnosis.extensions)) out << "  " << name << " " << *version << "\n";
    return out.str();
}

}  // namespace zoriva
