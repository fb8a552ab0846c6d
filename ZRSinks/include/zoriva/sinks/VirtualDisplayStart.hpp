// What a start of the virtual display sink reports: the facts of a start
// that succeeded, and why one failed.
#pragma once

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>

#include "zoriva/foundation/PixelSize.hpp"
#include "zoriva/foundation/Point.hpp"
#include "zoriva/foundation/Rect.hpp"

namespace zoriva {

struct VirtualDisplayStartReport {
    std::uint32_t displayID = 0;
    std::uint32_t serialNumber = 0;  // the serial the display was made with
    std::int32_t hostProcessID = 0;
    Point initialOrigin{};           // where the window system first put it
    Rect frame{};                    // final origin and size in points
    std::int64_t displacedPhysicalDisplays = 0;
    bool wasRearranged = false;
    bool isParkedOnCorner = false;   // touches the real desk at corner points only
    double totalMilliseconds = 0;
    double departureWaitMilliseconds = 0;
    double createMilliseconds = 0;
    double arrangeMilliseconds = 0;

    bool operator==(const VirtualDisplayStartReport&) const = default;
};

// Why the sink did not start; `what()` is the text the engine shows.
class VirtualDisplayStartError : public std::runtime_error {
public:
    enum class Kind : std::uint8_t {
        unavailable,
        invalidCanvas,
        hostFailed,
        wrongMode,
        switchedOff,
        noPhysicalDisplay,
        mirrored,
    };

    static VirtualDisplayStartError unavailable(const std::string& reason);
    static VirtualDisplayStartError invalidCanvas(PixelSize canvas);
    static VirtualDisplayStartError hostFailed(const std::string& text);
    static VirtualDisplayStartError wrongMode(PixelSize expected, PixelSize actual);
    static VirtualDisplayStartError switchedOff();
    static VirtualDisplayStartError noPhysicalDisplay();
    static VirtualDisplayStartError mirrored();

    Kind kind() const { return m_kind; }
    // The reason of unavailable and hostFailed; empty otherwise.
    const std::string& detail() const { return m_detail; }
    // The canvas of invalidCanvas, the wanted size of wrongMode.
    PixelSize expected() const { return m_expected; }
    // The size the display came up at, for wrongMode.
    PixelSize actual() const { return m_actual; }

private:
    VirtualDisplayStartError(Kind kind, const std::string& text, std::string detail = {}, PixelSize expected = {},
                             PixelSize actual = {});

    Kind m_kind;
    std::string m_detail;
    PixelSize m_expected;
    PixelSize m_actual;
};

std::ostream& operator<<(std::ostream& out, const VirtualDisplayStartReport& report);
std::ostream& operator<<(std::ostream& out, VirtualDisplayStartError::Kind kind);

}  // namespace zoriva
