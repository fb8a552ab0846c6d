/*
 * Prints a Size as its two sides, as in Size(3 x 2).
 */
#include "zoriva/sinks/Size.hpp"

namespace zoriva {

std::ostream& operator<<(std::ostream& out, const Size& size) {
    return out << "Size(" << size.width << " x " << size.height << ")";
}

}  // namespace zoriva
