/*
 * Computes the bitmap size and baseline for rasterising one run of text, padding every side by a
 * margin that grows with the font size.
 */
#include "zoriva/render/TextMaskLayout.hpp"

#include <cmath>

namespace zoriva {

std::optional<TextMaskLayout> textMaskLayout(double size, double advance, double ascent,
                                             double descent) {
    if (!(advance > 0) || !std::isfinite(size) || !std::isfinite(ascent) ||
        !std::isfinite(descent)) {
        return std::nullopt;
    }
    // Example: size 20, advance 50, ascent 15.2, descent 4.1 give pad 5, width 60, height 31 and
    // baseline 21.
    const double pad = std::ceil(size * 0.12) + 2;
    const double above = std::ceil(ascent);
    const double width = std::ceil(2 * pad + advance);
    const double height = std::ceil(2 * pad + above + std::ceil(descent));
    // The negated range checks also catch an infinite advance, which passes the first test.
    if (!(width >= 1 && width <= double(TextMaskLayout::maxWidth))) return std::nullopt;
    if (!(height >= 1 && height <= double(TextMaskLayout::maxHeight))) return std::nullopt;
    return TextMaskLayout{static_cast<std::int64_t>(width), static_cast<std::int64_t>(height), pad,
                          pad + above};
}

std::ostream& operator<<(std::ostream& out, const TextMaskLayout& layout) {
    return out << "TextMaskLayout(" << layout.width << " x " << layout.height << ", pad "
               << layout.pad << ", baseline " << layout.baseline << ")";
}

}  // namespace zoriva
