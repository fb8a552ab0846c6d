/*
 * Decides whether this session can be captured. A Wayland session is refused first, then a missing
 * X connection (no extension data), then any X extension older than the version listed in missing.
 * Each answer carries the support flag, a message for the user and the extension data when there
 * is any.
 */
#include "zoriva/capture/CaptureSupport.hpp"

#include <tuple>

namespace zoriva {

bool CaptureExtensions::Version::atLeast(std::uint32_t wantedMajor, std::uint32_t wantedMinor) const {
    // Compares (major, minor) as a pair, so 1.10 passes a wanted 1.2; an absent extension never
    // passes.
    return present && std::tie(major, minor) >= std::tie(wantedMajor, wantedMinor);
}

std::vector<std::string> CaptureExtensions::missing() const {
    // Automatic redirection, cursor images with regions, RepeatPad and filters, output CRTCs.
    const std::tuple<const char*, const Version&, std::uint32_t, std::uint32_t> wanted[] = {
        {"Composite", composite, 0, 2}, {"DAMAGE", damage, 1, 0}, {"MIT-SHM", shm, 1, 0},
        {"RENDER", render, 0, 10},      {"XFIXES", xfixes, 2, 0}, {"RandR", randr, 1, 2},
    };
    std::vector<std::string> names;
    for (const auto& [name, version, major, minor] : wanted) {
        // Names are collected in table order.
        if (!version.atLeast(major, minor)) names.emplace_back(name);
    }
    return names;
}

CaptureSupport CaptureSupport::judge(const CaptureEnvironment& environment) {
    if (environment.sessionType == "wayland" || environment.hasWaylandDisplay) {
        return {false, "Zoriva captures displays through X11, and this is a Wayland session.", environment.extensions};
    }
    if (!environment.extensions) {
        return {false, "Zoriva cannot reach an X display: DISPLAY is not set or the X server does not answer.",
                std::nullopt};
    }
    const std::vector<std::string> missing = environment.extensions->missing();
    if (missing.empty()) return {true, "", environment.extensions};
    std::string names;
    // Joins names with commas, so missing DAMAGE and RandR give "DAMAGE, RandR".
    for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
    return {false, "The X server lacks what Zoriva composes with: " + names + ".", environment.extensions};
}

std::ostream& operator<<(std::ostream& out, const CaptureExtensions::Version& version) {
    if (!version.present) return out << "missing";
    return out << version.major << "." << version.minor;
}

}  // namespace zoriva
