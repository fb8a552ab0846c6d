/*
 * Turns a capture request into stream settings and names per-display work queues.
 */
#include "zoriva/capture/StreamSettings.hpp"

#include <algorithm>

#include "zoriva/capture/CapturePlan.hpp"
#include "zoriva/foundation/ZRLog.hpp"

namespace zoriva {

StreamSettings StreamSettings::configuration(const CaptureRequest& request) {
    const auto side = [](std::int64_t pixels) {
        // Each side is clamped into CapturePlan's pixel limits on its own, so clamping just one
        // side changes the aspect ratio.
        return std::clamp(pixels, CapturePlan::minimumPixels, CapturePlan::maximumPixels);
    };
    const std::int64_t rate = std::clamp(request.framesPerSecond, CapturePlan::minimumFramesPerSecond,
                                         CapturePlan::maximumFramesPerSecond);
    return {
        .size = {side(request.pixelSize.width), side(request.pixelSize.height)},
        .minimumFrameInterval = 1.0 / double(rate),
        .queueDepth = 3,
        .showsCursor = request.showsCursor,
        .name = "Zoriva " + request.display.raw,
    };
}

std::string StreamSettings::queueLabel(std::uint32_t cgDisplayID) {
    // The label is the log subsystem followed by ".capture.display-" and the display number.
    return std::string(ZRLog::subsystem) + ".capture.display-" + std::to_string(cgDisplayID);
}

std::ostream& operator<<(std::ostream& out, const StreamSettings& settings) {
    return out << "StreamSettings(" << settings.size << " every " << settings.minimumFrameInterval
               << " s, depth " << settings.queueDepth << ", cursor " << settings.showsCursor << ", \""
               << settings.name << "\")";
}

}  // namespace zoriva
