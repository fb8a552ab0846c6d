// One delivered frame. Every copy shares one lease, so the surface stays in
// use until the last copy (in the store, in flight to the compositor, or held
// for Hold) is dropped; readers never hand anything back.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>

#include "zoriva/capture/SurfaceLease.hpp"
#include "zoriva/foundation/DisplayID.hpp"
#include "zoriva/foundation/PixelSize.hpp"
#include "zoriva/foundation/Surface.hpp"

namespace zoriva {

struct CapturedFrame {
    DisplayID display{};
    std::shared_ptr<Surface> surface{};  // 32-bit BGRA pixels
    PixelSize pixelSize{};               // the surface's size
    double hostTime = 0;                 // when shown, in seconds of the media clock
    std::uint64_t sequence = 0;          // per display, from 1, never reset while the app runs
    std::shared_ptr<const SurfaceLease> lease{};

    CapturedFrame() = default;
    // Takes a lease of its own on `surface`.
    CapturedFrame(DisplayID display, std::shared_ptr<Surface> surface, PixelSize pixelSize,
                  double hostTime, std::uint64_t sequence);
    CapturedFrame(DisplayID display, std::shared_ptr<Surface> surface, PixelSize pixelSize,
                  double hostTime, std::uint64_t sequence, std::shared_ptr<const SurfaceLease> lease);
};

std::ostream& operator<<(std::ostream& out, const CapturedFrame& frame);

}  // namespace zoriva
