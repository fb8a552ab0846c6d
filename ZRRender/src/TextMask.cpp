/*
 * Formats a text mask's dimensions and coverage byte count for logs.
 */
#include "zoriva/render/TextMask.hpp"

namespace zoriva {

std::ostream& operator<<(std::ostream& out, const TextMask& mask) {
    return out << "TextMask(" << mask.width << " x " << mask.height << ", "
               << mask.coverage.size() << " bytes)";
}

}  // namespace zoriva
