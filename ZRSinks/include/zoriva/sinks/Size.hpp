// A width and a height in points or millimetres, as the field holding it says.
#pragma once

#include <ostream>

namespace zoriva {

struct Size {
    double width = 0;
    double height = 0;

    bool operator==(const Size&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Size& size);

}  // namespace zoriva
