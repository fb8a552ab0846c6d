/*
 * Formats a pixel size as width×height, for example 1920×1080, for text and streams.
 */
#include "zoriva/foundation/PixelSize.hpp"

namespace zoriva {

std::string PixelSize::description() const {
    return std::to_string(width) + "\u00D7" + std::to_string(height);
}

std::ostream& operator<<(std::ostream& out, const PixelSize& size) {
    return out << size.description();
}

}  // namespace zoriva
