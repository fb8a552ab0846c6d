#include "zoriva/capture/CaptureRequest.hpp"

namespace zoriva {

std::ostream& operator<<(std::ostream& out, const CaptureRequest& request) {
    return out << "CaptureRequest(" << request.display << " #" << request.cgDisplayID << " "
               << request.pixelSize << " @" << request.framesPerSecond << " fps"
               << (request.showsCursor ? " cursor" : "") << ")";
}

}  // namespace zoriva
