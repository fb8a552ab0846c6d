/*
 * Writes a capture request as one readable line naming its display, display number, pixel size,
 * frame rate and cursor flag, for logs.
 */
#include "zoriva/capture/CaptureRequest.hpp"

namespace zoriva {

std::ostream& operator<<(std::ostream& out, const CaptureRequest& request) {
    return out << "CaptureRequest(" << request.display << " #" << request.cgDisplayID << " "
               << request.pixelSize << " @" << request.framesPerSecond << " fps"
               << (request.showsCursor ? ", cursor" : "");
    for (const std::uint32_t display : request.privateDisplays) out << ", private #" << display;
    return out << ")";
}

}  // namespace zoriva
