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

std::span<std::uint8_t> MemorySurface::bytes() {
    contentChanged();
    return m_bytes;
}

std::optional<Surface::Pixels> MemorySurface::pixels() const {
    return Pixels{.bytes = m_bytes, .bytesPerRow = bytesPerRow()};
}

std::size_t MemorySurface::bytesPerRow() const {
    return static_cast<std::size_t>(width()) * bytesPerPixel;
}

}  // namespace zoriva
