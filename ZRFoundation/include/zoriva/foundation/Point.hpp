// A point in desk points (origin at the top-left of the main display, y down)
// unless the field holding it says otherwise.
#pragma once

#include <ostream>

namespace zoriva {

struct Point {
    double x = 0;
    double y = 0;

    bool operator==(const Point&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Point& point);

}  // namespace zoriva
