/*
 * Prints a point to a stream as "(x, y)".
 */
#include "zoriva/foundation/Point.hpp"

namespace zoriva {

std::ostream& operator<<(std::ostream& out, const Point& point) {
    return out << "(" << point.x << ", " << point.y << ")";
}

}  // namespace zoriva
