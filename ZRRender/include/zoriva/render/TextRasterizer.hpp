// Lays out and rasterises one line of text. The text cache decides what to
// rasterise and keeps the results; a rasteriser only measures and draws.
#pragma once

#include <optional>
#include <string_view>

#include "zoriva/render/TextMask.hpp"
#include "zoriva/render/TextStyle.hpp"

namespace zoriva {

// Font and line metrics in pixels; ascent and descent are both positive.
struct TextMetrics {
    double advance = 0;  // typographic width, without the tracking after the last glyph
    double ascent = 0;
    double descent = 0;
    double capHeight = 0;
    double xHeight = 0;

    bool operator==(const TextMetrics&) const = default;
};

// A string's coverage mask and where the line sits in it.
struct RasterisedText {
    TextMask mask{};
    double originX = 0;   // where the pen starts, from the mask's left edge
    double baseline = 0;  // from the mask's top edge
    TextMetrics metrics{};

    bool operator==(const RasterisedText&) const = default;
};

class TextRasterizer {
public:
    virtual ~TextRasterizer() = default;

    // The string's advance without drawing it; none when it cannot be laid out.
    virtual std::optional<double> advance(std::string_view text, const TextStyle& style) = 0;
    // None for text with no positive advance, a mask outside 1...8192 by
    // 1...2048 pixels, or a font that cannot be loaded.
    virtual std::optional<RasterisedText> rasterise(std::string_view text,
                                                    const TextStyle& style) = 0;
    // Drops the fonts it holds; they are loaded again on next use.
    virtual void purge() = 0;
};

std::ostream& operator<<(std::ostream& out, const TextMetrics& metrics);

}  // namespace zoriva
