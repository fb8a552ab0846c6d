// Failures of the capture subsystem itself, and the platform's failures it
// passes on unchanged; `CaptureFailure` is either.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <variant>

namespace zoriva {

namespace captureError {
// The display to capture is not in the platform's shareable content.
struct DisplayNotFound {
    std::uint32_t cgDisplayID = 0;
    bool operator==(const DisplayNotFound&) const = default;
};
}  // namespace captureError

using CaptureError = std::variant<captureError::DisplayNotFound>;

// A failure the capture platform reported: its domain, its code in that
// domain, and its own description.
struct PlatformError {
    std::string domain{};
    std::int64_t code = 0;
    std::string description{};

    bool operator==(const PlatformError&) const = default;
};

using CaptureFailure = std::variant<CaptureError, PlatformError>;

// One sentence for the log.
std::string description(const CaptureFailure& failure);

namespace captureError {
std::ostream& operator<<(std::ostream& out, const CaptureError& error);
}  // namespace captureError
std::ostream& operator<<(std::ostream& out, const PlatformError& error);
std::ostream& operator<<(std::ostream& out, const CaptureFailure& failure);

}  // namespace zoriva
