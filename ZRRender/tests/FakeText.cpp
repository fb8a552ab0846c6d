/*
 * Implements the fake rasteriser: widths are the character count times the font size times fixed
 * fractions, and masks are fully inked at the size textMaskLayout chooses. Each call is recorded
 * in the shared log. FakeText wires the rasteriser into a TextCache whose upload wraps each mask
 * in a FakeTexture tagged with the most recently logged string.
 */
#include "FakeText.hpp"

#include "zoriva/render/TextMaskLayout.hpp"

namespace zoriva::testing {

namespace {

// Code points, counted the simple way: every byte that does not continue a sequence.
double characters(std::string_view text) {
    double count = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 sequence, so the two-byte "é" counts once.
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

}  // namespace

std::optional<double> FakeRasterizer::advance(std::string_view text, const TextStyle& style) {
    ++m_log->measured;
    // For "ab" at 20 pixels: 2 × 20 × 0.5 = 20.
    return characters(text) * style.pixels() * fakeCharacterWidth;
}

std::optional<RasterisedText> FakeRasterizer::rasterise(std::string_view text,
                                                        const TextStyle& style) {
    const double size = style.pixels();
    const TextMetrics metrics{characters(text) * size * fakeCharacterWidth, size * fakeAscent,
                              size * fakeDescent, size * fakeCapHeight, size * fakeXHeight};
    const auto layout = textMaskLayout(size, metrics.advance, metrics.ascent, metrics.descent);
    // A refused layout leaves the log untouched.
    if (!layout) return std::nullopt;
    // Logged only once a mask will be returned, so the upload's rasterised.back() names this
    // string.
    m_log->rasterised.emplace_back(text);
    m_log->styles.push_back(style);
    TextMask mask{layout->width, layout->height,
                  std::vector<std::uint8_t>(std::size_t(layout->width * layout->height), 255)};
    return RasterisedText{std::move(mask), layout->pad, layout->baseline, metrics};
}

// log is declared before cache, so it already exists when the rasteriser is handed it; the lambda
// captures this, which is why copying is deleted.
FakeText::FakeText()
    : cache(std::make_unique<FakeRasterizer>(log),
            [this](const TextMask& mask) -> std::shared_ptr<const TextTexture> {
                // Returning null lets tests drive the cache's upload-failure path.
                if (failUploads) return nullptr;
                return std::make_shared<FakeTexture>(log->rasterised.back(), mask);
            }) {}

}  // namespace zoriva::testing
