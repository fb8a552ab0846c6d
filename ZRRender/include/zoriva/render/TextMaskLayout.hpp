// Where a line of text sits in its coverage mask: a margin on every side for
// antialiasing and overhanging glyphs, the pen on the left margin, and room
// for the whole ascent and descent.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>

namespace zoriva {

struct TextMaskLayout {
    static constexpr std::int64_t maxWidth = 8192;
    static constexpr std::int64_t maxHeight = 2048;

    std::int64_t width = 0;
    std::int64_t height = 0;
    double pad = 0;       // the pen starts at (pad, baseline)
    double baseline = 0;  // from the mask's top: pad + ceil(ascent)

    bool operator==(const TextMaskLayout&) const = default;
};

// The layout for a line of font size `size` pixels with the given advance,
// ascent and descent (pixels, both positive); none when the advance is not
// positive or the mask would fall outside 1...maxWidth by 1...maxHeight.
std::optional<TextMaskLayout> textMaskLayout(double size, double advance, double ascent,
                                             double descent);

std::ostream& operator<<(std::ostream& out, const TextMaskLayout& layout);

}  // namespace zoriva
