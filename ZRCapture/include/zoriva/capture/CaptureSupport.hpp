// Whether displays can be captured here, and why not. X11 has no
// per-application permission: capture works when the session is an X11 one
// and the server offers the extensions it composes with.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace zoriva {

struct CaptureExtensions {
    struct Version {
        bool present = false;
        std::uint32_t major = 0;
        std::uint32_t minor = 0;

        bool atLeast(std::uint32_t wantedMajor, std::uint32_t wantedMinor) const;
        bool operator==(const Version&) const = default;
    };

    Version composite{};
    Version damage{};
    Version shm{};
    Version render{};
    Version xfixes{};
    Version randr{};

    // The names of the extensions missing or too old, in a fixed order; empty when capture can run.
    std::vector<std::string> missing() const;

    bool operator==(const CaptureExtensions&) const = default;
};

struct CaptureEnvironment {
    std::string sessionType{};      // XDG_SESSION_TYPE
    bool hasWaylandDisplay = false;  // WAYLAND_DISPLAY is set
    // What the X server offers; none when no X display could be opened.
    std::optional<CaptureExtensions> extensions{};
};

struct CaptureSupport {
    bool usable = false;
    std::string reason{};  // a sentence for the interface when not usable
    std::optional<CaptureExtensions> extensions{};

    static CaptureSupport judge(const CaptureEnvironment& environment);
};

std::ostream& operator<<(std::ostream& out, const CaptureExtensions::Version& version);

}  // namespace zoriva
