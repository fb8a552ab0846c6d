/*
 * Builds platform errors in the X11 domain and maps backend codes onto the categories
 * captureStopReason reads; userStopped gets a code the backend never raises, so no X11 error reads
 * as stopped by the user.
 */
#include "zoriva/capture/X11CaptureErrors.hpp"

namespace zoriva::X11CaptureErrors {

namespace {
// Outside the codes the backend raises.
constexpr std::int64_t neverRaised = -1;
}  // namespace

PlatformError error(Code code, std::string description) {
    return {std::string(domain), code, std::move(description)};
}

StreamErrorCodes streamErrorCodes() {
    return {
        .domain = std::string(domain),
        .userDeclined = captureUnsupported,
        .noDisplayList = noDisplayList,
        .noCaptureSource = displayGone,
        .userStopped = neverRaised,
        .systemStopped = serverGone,
    };
}

}  // namespace zoriva::X11CaptureErrors
