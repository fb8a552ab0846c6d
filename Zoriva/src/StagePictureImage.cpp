/*
 * Turns a Surface into a QImage. CPU pixels are copied row by row at full size, while a GlSurface
 * is read back at a size fitted inside `shown`. Any other surface, an empty size, or too few bytes
 * gives a null image.
 */
#include "StagePictureImage.hpp"

#include <cstring>
#include <span>
#include <vector>

#include "zoriva/render/GlSurface.hpp"

namespace zoriva {

namespace {

// BGRA bytes are QImage's 32-bit ARGB on little-endian machines.
QImage imageOf(std::span<const std::uint8_t> bytes, std::int64_t width, std::int64_t height,
               std::size_t bytesPerRow) {
    const std::size_t rowBytes = std::size_t(width) * 4;
    // The last row needs only rowBytes, not a whole stride. For width 10, height 3 and stride 48,
    // at least 48*2+40 = 136 bytes are required.
    if (bytesPerRow < rowBytes || bytes.size() < bytesPerRow * std::size_t(height - 1) + rowBytes) return {};
    QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {};
    for (int row = 0; row < image.height(); ++row) {
        // Copies rowBytes per row, leaving out any stride padding.
        std::memcpy(image.scanLine(row), bytes.data() + std::size_t(row) * bytesPerRow, rowBytes);
    }
    return image;
}

}  // namespace

QImage stagePictureImage(const Surface& surface, QSize shown) {
    if (surface.width() <= 0 || surface.height() <= 0) return {};
    if (const auto pixels = surface.pixels()) {
        return imageOf(pixels->bytes, surface.width(), surface.height(), pixels->bytesPerRow);
    }
    const auto* picture = dynamic_cast<const GlSurface*>(&surface);
    if (picture == nullptr) return {};
    const QSize whole(int(surface.width()), int(surface.height()));
    // Example: a 1920x1080 surface shown at 320x320 is read at 320x180. The size is bounded so it
    // never exceeds the surface and never falls below 1x1.
    const QSize read = shown.isEmpty() ? whole : whole.scaled(shown, Qt::KeepAspectRatio).boundedTo(whole).expandedTo({1, 1});
    const std::vector<std::uint8_t> bytes = picture->readPixels(PixelSize{read.width(), read.height()});
    // Read-back pixels are packed, so the stride is width*4.
    return imageOf(bytes, read.width(), read.height(), std::size_t(read.width()) * 4);
}

}  // namespace zoriva
