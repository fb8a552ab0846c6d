/*
 * Turns a capture failure into a stop reason, comparing platform error codes against the set the
 * caller supplies for its backend's error domain.
 */
#include "zoriva/capture/CaptureStopReason.hpp"

namespace zoriva {

CaptureStopReason captureStopReason(const CaptureFailure& failure, const StreamErrorCodes& codes) {
    // Any CaptureError, as opposed to a platform error, is treated as the display being
    // unavailable.
    if (std::holds_alternative<CaptureError>(failure)) return CaptureStopReason::displayUnavailable;
    const auto& platform = std::get<PlatformError>(failure);
    // Codes from another domain are never compared, whatever their number.
    if (platform.domain != codes.domain) return CaptureStopReason::other;
    const std::int64_t code = platform.code;
    if (code == codes.userDeclined) return CaptureStopReason::permissionDenied;
    if (code == codes.noDisplayList || code == codes.noCaptureSource) {
        return CaptureStopReason::displayUnavailable;
    }
    if (code == codes.userStopped) return CaptureStopReason::stoppedByUser;
    if (code == codes.systemStopped) return CaptureStopReason::stoppedBySystem;
    return CaptureStopReason::other;
}

}  // namespace zoriva
