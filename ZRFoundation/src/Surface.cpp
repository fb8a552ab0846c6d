/*
 * Base for pixel surfaces. Each surface gets a nonzero ID unique within the process, a size
 * clamped to zero or more, a pixel format and an atomic use count. Pixels::holdWholeImage checks
 * whether a byte span with a given row stride covers a whole image of four-byte pixels.
 */
#include "zoriva/foundation/Surface.hpp"

#include <algorithm>

namespace zoriva {

namespace {

Surface::ID nextSurfaceID() {
    static std::atomic<Surface::ID> last{0};
    // The atomic increment keeps IDs distinct even when surfaces are created on several threads.
    Surface::ID id = ++last;
    // After wrapping around, 0 stays reserved for "no surface".
    while (id == 0) id = ++last;
    return id;
}

}  // namespace

Surface::Surface(std::int64_t width, std::int64_t height, PixelFormat pixelFormat)
    : m_id(nextSurfaceID()),
      m_width(std::max<std::int64_t>(width, 0)),
      m_height(std::max<std::int64_t>(height, 0)),
      m_pixelFormat(pixelFormat) {}

bool Surface::Pixels::holdWholeImage(std::int64_t width, std::int64_t height) const {
    constexpr std::size_t bytesPerPixel = 4;
    if (width < 1 || height < 1) return false;
    const auto rowBytes = static_cast<std::size_t>(width) * bytesPerPixel;
    if (bytesPerRow < rowBytes || bytesPerRow % bytesPerPixel != 0) return false;
    // The last row needs only its pixel bytes, not a full stride: width 10, stride 48 and height 3
    // need 48*2 + 40 = 136 bytes.
    return bytes.size() >= bytesPerRow * static_cast<std::size_t>(height - 1) + rowBytes;
}

void Surface::decrementUseCount() {
    std::int64_t count = m_useCount.load();
    // compare_exchange_weak reloads count when it fails, so a concurrent change is retried, and a
    // count already at zero is left alone.
    while (count > 0 && !m_useCount.compare_exchange_weak(count, count - 1)) {
    }
}

std::ostream& operator<<(std::ostream& out, const Surface& surface) {
    return out << "Surface#" << surface.id() << "(" << surface.width() << "x" << surface.height()
               << ", in use " << surface.useCount() << ")";
}

}  // namespace zoriva
