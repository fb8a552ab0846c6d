#include "zoriva/foundation/MemorySurface.hpp"

namespace zoriva {

namespace {

constexpr std::size_t bytesPerPixel = 4;

}  // namespace

std::shared_ptr<MemorySurface> MemorySurface::make(std::int64_t width, std::int64_t height) {
    return std::shared_ptr<MemorySurface>(new MemorySurface(width, height));
}

MemorySurface::MemorySurface(std::int64_t width, std::int64_t height)
    : Surface(width, height, PixelFormat::bgra8),
      m_bytes(static_cast<std::size_t>(this->width()) * static_cast<std::size_t>(this->height()) *
              bytesPerPixel) {}

std::size_t MemorySurface::bytesPerRow() const {
    return static_cast<std::size_t>(width()) * bytesPerPixel;
}

}  // namespace zoriva
