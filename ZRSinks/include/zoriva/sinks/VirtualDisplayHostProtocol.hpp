// The application's side of the display host's text protocol: the
// configuration handed over in the environment, ARRANGE lines sent to the
// host, and the "ZRHOST " lines it answers with.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "zoriva/foundation/PixelSize.hpp"
#include "zoriva/foundation/Point.hpp"
#include "zoriva/sinks/DisplayParking.hpp"
#include "zoriva/foundation/Size.hpp"

namespace zoriva::VirtualDisplayHostProtocol {

struct Configuration {
    std::string name{};
    PixelSize canvas{};
    double refreshRate = 0;  // Hz
    Size physicalSize{};     // millimetres
    std::uint32_t vendorID = 0;
    std::uint32_t productID = 0;
    std::uint32_t serialNumber = 0;
    std::optional<DisplayParking::Plan> plan{};  // where to put the display, which displays to pin
    // The application's process id: the host serves only while its parent is that process.
    std::int32_t parent = 0;

    bool operator==(const Configuration&) const = default;
};

// The host's report once its display is on line.
struct Ready {
    std::uint32_t displayID = 0;
    PixelSize pixelSize{};
    Size pointSize{};
    Point initialOrigin{};  // where the window system first put the display
    Point finalOrigin{};    // after arranging
    std::int64_t displacedDisplays = 0;  // pinned displays found away from their pins
    bool wasArranged = false;
    std::int32_t arrangeError = 0;  // the window system's status, 0 for success
    double createMilliseconds = 0;
    double arrangeMilliseconds = 0;
    bool isMirrored = false;

    bool operator==(const Ready&) const = default;
};

// One parsed host line: its keyword and its key=value fields.
struct Line {
    std::string keyword{};
    std::map<std::string, std::string> fields{};

    bool operator==(const Line&) const = default;
};

// The answer to an ARRANGE line.
struct Arranged {
    std::int32_t error = 0;
    Point finalOrigin{};
    double milliseconds = 0;

    bool operator==(const Arranged&) const = default;
};

// The configuration as JSON with sorted keys; none when it cannot be written
// (a number that is not finite, a name that is not UTF-8). Origins are
// truncated to 32-bit integers, saturating.
std::optional<std::string> environmentValue(const Configuration& configuration);
// "ARRANGE x y n id x y ...\n" for the plan's spot and pins.
std::string arrangeCommand(const DisplayParking::Plan& plan);
// A "ZRHOST " line; none for any other text or one with no words.
std::optional<Line> parse(std::string_view text);
// Two finite numbers joined by `separator`, as in "1920x1080" or "0,-1080".
std::optional<std::pair<double, double>> pair(std::string_view text, char separator);
// None unless the line is a READY line with every required field well formed
// and a pixel size of whole, non-negative numbers below 2^31.
std::optional<Ready> ready(const Line& line);
std::optional<Arranged> arranged(const Line& line);

std::ostream& operator<<(std::ostream& out, const Configuration& configuration);
std::ostream& operator<<(std::ostream& out, const Ready& ready);
std::ostream& operator<<(std::ostream& out, const Line& line);
std::ostream& operator<<(std::ostream& out, const Arranged& arranged);

}  // namespace zoriva::VirtualDisplayHostProtocol
