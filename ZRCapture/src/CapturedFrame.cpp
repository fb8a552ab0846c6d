/*
 * Builds a captured frame from a surface, either leasing the surface itself or taking a lease made
 * beforehand, and prints it.
 */
#include "zoriva/capture/CapturedFrame.hpp"

namespace zoriva {

CapturedFrame::CapturedFrame(DisplayID display, std::shared_ptr<Surface> surface, PixelSize pixelSize,
                             double hostTime, std::uint64_t sequence)
    : CapturedFrame(std::move(display), surface, pixelSize, hostTime, sequence,
                    std::make_shared<const SurfaceLease>(surface)) {}

// Used when the lease was built earlier, as FrameStore::publish does before taking its lock.
CapturedFrame::CapturedFrame(DisplayID display, std::shared_ptr<Surface> surface, PixelSize pixelSize,
                             double hostTime, std::uint64_t sequence,
                             std::shared_ptr<const SurfaceLease> lease)
    : display(std::move(display)),
      surface(std::move(surface)),
      pixelSize(pixelSize),
      hostTime(hostTime),
      sequence(sequence),
      lease(std::move(lease)) {}

std::ostream& operator<<(std::ostream& out, const CapturedFrame& frame) {
    out << "CapturedFrame(" << frame.display << " #" << frame.sequence << " " << frame.pixelSize
        << " at " << frame.hostTime << " ";
    // A frame may carry no surface, and printing allows for it.
    if (frame.surface) {
        out << *frame.surface;
    } else {
        out << "no surface";
    }
    return out << ")";
}

}  // namespace zoriva
