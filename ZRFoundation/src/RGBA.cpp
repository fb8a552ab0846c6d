/*
 * Prints a color to a stream as RGBA(r, g, b, a) with its four channels.
 */
#include "zoriva/foundation/RGBA.hpp"

namespace zoriva {

std::ostream& operator<<(std::ostream& out, const RGBA& color) {
    return out << "RGBA(" << color.r << ", " << color.g << ", " << color.b << ", " << color.a
               << ")";
}

}  // namespace zoriva
