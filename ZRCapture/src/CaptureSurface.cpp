/*
 * Wraps captured pixel memory as a BGRA8 Surface of the given size, holding the shared memory
 * owner for as long as the surface lives alongside the raw byte pointer; make returns it in a
 * shared_ptr.
 */
#include "zoriva/capture/CaptureSurface.hpp"

namespace zoriva {

std::shared_ptr<CaptureSurface> CaptureSurface::make(std::int64_t width, std::int64_t height,
                                                     std::shared_ptr<const void> memory, std::uint8_t* bytes) {
    return std::shared_ptr<CaptureSurface>(new CaptureSurface(width, height, std::move(memory), bytes));
}

CaptureSurface::CaptureSurface(std::int64_t width, std::int64_t height, std::shared_ptr<const void> memory,
                               std::uint8_t* bytes)
    : Surface(width, height, PixelFormat::bgra8), m_memory(std::move(memory)), m_bytes(bytes) {}

}  // namespace zoriva
