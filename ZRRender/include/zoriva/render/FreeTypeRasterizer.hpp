// The text rasteriser on fontconfig, HarfBuzz and FreeType. Proportional text
// is set in Inter (Debian's fonts-inter), or fontconfig's sans-serif when it is
// missing; monospaced text in fontconfig's monospace. Masks are antialiased
// coverage of unhinted outlines at subpixel pen positions.
//
// Not thread-safe: one owner at a time (the compositor's lock).
#pragma once

#include <memory>

#include "zoriva/render/TextRasterizer.hpp"

namespace zoriva {

class FreeTypeRasterizer final : public TextRasterizer {
public:
    FreeTypeRasterizer();
    ~FreeTypeRasterizer() override;

    FreeTypeRasterizer(const FreeTypeRasterizer&) = delete;
    FreeTypeRasterizer& operator=(const FreeTypeRasterizer&) = delete;

    std::optional<double> advance(std::string_view text, const TextStyle& style) override;
    std::optional<RasterisedText> rasterise(std::string_view text, const TextStyle& style) override;
    void purge() override;

private:
    class Fonts;
    std::unique_ptr<Fonts> m_fonts;
};

}  // namespace zoriva
