/*
 * Turns capture failures into text: description builds a readable sentence for logs and callbacks,
 * and the stream operators print a compact tagged form.
 */
#include "zoriva/capture/CaptureError.hpp"

namespace zoriva {

namespace {

// Assumes the error holds DisplayNotFound; std::get throws std::bad_variant_access otherwise.
std::string describe(const CaptureError& error) {
    const auto& missing = std::get<captureError::DisplayNotFound>(error);
    return "display " + std::to_string(missing.cgDisplayID) + " is not in the shareable content";
}

}  // namespace

std::string description(const CaptureFailure& failure) {
    if (const auto* own = std::get_if<CaptureError>(&failure)) return describe(*own);
    const auto& platform = std::get<PlatformError>(failure);
    // Example: description "monitor unplugged", domain app.zoriva.capture.x11, code 3 gives
    // "monitor unplugged (app.zoriva.capture.x11 3)".
    return platform.description + " (" + platform.domain + " " + std::to_string(platform.code) + ")";
}

namespace captureError {
std::ostream& operator<<(std::ostream& out, const CaptureError& error) {
    return out << "displayNotFound(" << std::get<DisplayNotFound>(error).cgDisplayID << ")";
}
}  // namespace captureError

std::ostream& operator<<(std::ostream& out, const PlatformError& error) {
    return out << "PlatformError(" << error.domain << " " << error.code << ": " << error.description
               << ")";
}

std::ostream& operator<<(std::ostream& out, const CaptureFailure& failure) {
    std::visit([&out](const auto& cause) { out << cause; }, failure);
    return out;
}

}  // namespace zoriva
