/*
 * Builds the errors raised when a virtual display fails to start, with one factory per Kind. Each
 * factory pairs a readable what() message with its Kind and, where it applies, a detail string or
 * the expected and actual sizes. The file also prints a Kind by name, and prints a start report as
 * one line of its fields and timings.
 */
#include "zoriva/sinks/VirtualDisplayStart.hpp"

#include <array>

namespace zoriva {

using Kind = VirtualDisplayStartError::Kind;

VirtualDisplayStartError::VirtualDisplayStartError(Kind kind, const std::string& text, std::string detail,
                                                   PixelSize expected, PixelSize actual)
    : std::runtime_error(text), m_kind(kind), m_detail(std::move(detail)), m_expected(expected), m_actual(actual) {}

// The detail keeps the bare reason while the message carries it behind a fixed prefix, so callers
// can show either one.
VirtualDisplayStartError VirtualDisplayStartError::unavailable(const std::string& reason) {
    return {Kind::unavailable, "the virtual display is unavailable: " + reason, reason};
}

VirtualDisplayStartError VirtualDisplayStartError::invalidCanvas(PixelSize canvas) {
    // The rejected canvas is kept as the expected size, and the detail stays empty.
    return {Kind::invalidCanvas, "the canvas " + canvas.description() + " is outside 64...16384 pixels", {}, canvas};
}

VirtualDisplayStartError VirtualDisplayStartError::hostFailed(const std::string& text) {
    // A host failure uses the same text as both message and detail.
    return {Kind::hostFailed, text, text};
}

VirtualDisplayStartError VirtualDisplayStartError::wrongMode(PixelSize expected, PixelSize actual) {
    return {Kind::wrongMode,
            "the virtual display came up as " + actual.description() + ", wanted " + expected.description(),
            {},
            expected,
            actual};
}

// Errors with no detail or size pass only kind and text, which leaves the remaining fields to the
// constructor's defaults.
VirtualDisplayStartError VirtualDisplayStartError::switchedOff() {
    return {Kind::switchedOff, "the virtual display is switched off"};
}

VirtualDisplayStartError VirtualDisplayStartError::noPhysicalDisplay() {
    return {Kind::noPhysicalDisplay, "there is no real display to place the virtual display beside"};
}

VirtualDisplayStartError VirtualDisplayStartError::mirrored() {
    return {Kind::mirrored, "the virtual display came up mirrored"};
}

std::ostream& operator<<(std::ostream& out, Kind kind) {
    // The enumerator's value indexes this table, so these seven names must stay in the order Kind
    // declares its kinds.
    constexpr std::array names{"unavailable",      "invalidCanvas",     "hostFailed", "wrongMode",
                               "switchedOff",      "noPhysicalDisplay", "mirrored"};
    return out << names[static_cast<std::size_t>(kind)];
}

std::ostream& operator<<(std::ostream& out, const VirtualDisplayStartReport& report) {
    return out << "VirtualDisplayStartReport(display " << report.displayID << ", serial " << report.serialNumber
               << ", host " << report.hostProcessID << ", first at " << report.initialOrigin << ", frame "
               << report.frame << ", displaced " << report.displacedPhysicalDisplays << ", rearranged "
               << report.wasRearranged << ", corner only " << report.isParkedOnCorner << ", "
               << report.totalMilliseconds << " ms total, " << report.departureWaitMilliseconds
               << " ms waiting, " << report.createMilliseconds << " ms creating, " << report.arrangeMilliseconds
               << " ms arranging)";
}

}  // namespace zoriva
