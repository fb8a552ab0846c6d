/*
 * Prints a size as width x height, e.g. "1920 x 1080".
 */
#include "zoriva/ui/Size.hpp"

namespace zoriva {

std::ostream& operator<<(std::ostream& out, const Size& size) {
    return out << size.width << " x " << size.height;
}

}  // namespace zoriva
