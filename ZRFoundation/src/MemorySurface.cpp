/*
 * Backs a Surface with an in-memory buffer of width × height four-byte pixels in bgra8 order, with
 * rows packed and no padding. make builds a surface and filled paints every pixel one opaque
 * color. Writable access through bytes() marks the content as changed, while pixels() only reads.
 */
#include "zoriva/foundation/MemorySurface.hpp"

namespace zoriva {

namespace {

constexpr std::size_t bytesPerPixel = 4;

}  // namespace

std::shared_ptr<MemorySurface> MemorySurface::make(std::int64_t width, std::int64_t height) {
    return std::shared_ptr<MemorySurface>(new MemorySurface(width, height));
}

std::shared_ptr<MemorySurface> MemorySurface::filled(std::int64_t width, std::int64_t height, std::uint32_t rgb) {
    auto surface = make(width, height);
    auto bytes = surface->bytes();
    // Each pixel takes the color's low byte first, so rgb 0x112233 becomes the bytes 0x33, 0x22,
    // 0x11, 255, which is blue, green, red and alpha in bgra8 order.
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        bytes[i] = std::uint8_t(rgb);
        bytes[i + 1] = std::uint8_t(rgb >> 8);
        bytes[i + 2] = std::uint8_t(rgb >> 16);
        bytes[i + 3] = 255;
    }
    return surface;
}

MemorySurface::MemorySurface(std::int64_t width, std::int64_t height)
    : Surface(width, height, PixelFormat::bgra8),
      m_bytes(static_cast<std::size_t>(this->width()) * static_cast<std::size_t>(this->height()) *
              bytesPerPixel) {}

std::span<std::uint8_t> MemorySurface::bytes() {
    // Handing out writable bytes counts as a change even if the caller writes nothing.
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
