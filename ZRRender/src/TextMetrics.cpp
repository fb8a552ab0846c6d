/*
 * Formats text metrics (advance, ascent, descent, cap height and x-height) as a string for logs.
 */
#include "zoriva/render/TextRasterizer.hpp"

namespace zoriva {

std::ostream& operator<<(std::ostream& out, const TextMetrics& metrics) {
    return out << "TextMetrics(advance " << metrics.advance << ", ascent " << metrics.ascent
               << ", descent " << metrics.descent << ", cap " << metrics.capHeight << ", x "
               << metrics.xHeight << ")";
}

}  // namespace zoriva
