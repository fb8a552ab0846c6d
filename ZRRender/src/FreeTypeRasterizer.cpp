/*
 * Turns a string and a text style into an 8-bit coverage mask. fontconfig picks a font file,
 * FreeType loads it at the style's size, HarfBuzz shapes the string into one positioned line, and
 * FreeType renders each glyph outline, which is composited into the mask. Loaded fonts are cached
 * per style in Fonts, which also owns the FreeType library. advance and rasterise share the same
 * layout path, so both report the same advance for the same text and style; purge empties the
 * cache.
 */
#include "zoriva/render/FreeTypeRasterizer.hpp"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb-ft.h>
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "zoriva/foundation/ZRLog.hpp"
#include "zoriva/render/TextMaskLayout.hpp"

namespace zoriva {

namespace {

// Deleter that hands a C library handle to its release function, so the aliases below free their
// objects on every early return.
template <typename T, auto release>
struct Releaser {
    void operator()(T* handle) const { release(handle); }
};
using FcPatternPtr = std::unique_ptr<FcPattern, Releaser<FcPattern, FcPatternDestroy>>;
using HbFontPtr = std::unique_ptr<hb_font_t, Releaser<hb_font_t, hb_font_destroy>>;
using HbBufferPtr = std::unique_ptr<hb_buffer_t, Releaser<hb_buffer_t, hb_buffer_destroy>>;
using FtFacePtr = std::unique_ptr<FT_FaceRec_, Releaser<FT_FaceRec_, FT_Done_Face>>;

struct FontFile {
    std::string path;
    int index = 0;
};

// Maps the style's weight to fontconfig's constant; values outside the switch fall back to
// regular.
int fontconfigWeight(TextStyle::Weight weight) {
    switch (weight) {
        case TextStyle::Weight::regular: return FC_WEIGHT_REGULAR;
        case TextStyle::Weight::medium: return FC_WEIGHT_MEDIUM;
        case TextStyle::Weight::semibold: return FC_WEIGHT_SEMIBOLD;
    }
    return FC_WEIGHT_REGULAR;
}

// The best installed face for the style; the family list puts the generic
// family after Inter so fontconfig falls back to it when Inter is missing.
std::optional<FontFile> locate(const TextStyle& style) {
    FcPatternPtr pattern{FcPatternCreate()};
    if (!pattern) return std::nullopt;
    const auto family = [&](const char* name) {
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name));
    };
    if (style.family == TextStyle::Family::monospaced) {
        family("monospace");
    } else {
        family("Inter");
        family("sans-serif");
    }
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, fontconfigWeight(style.weight));
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    // Substitution has to run before FcFontMatch so that configured aliases and default properties
    // are filled in; a failed substitution yields no font.
    if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern)) return std::nullopt;
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    FcPatternPtr match{FcFontMatch(nullptr, pattern.get(), &result)};
    if (!match || result != FcResultMatch) return std::nullopt;
    FcChar8* path = nullptr;
    int index = 0;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &path) != FcResultMatch) return std::nullopt;
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
    return FontFile{reinterpret_cast<const char*>(path), index};
}

struct PlacedGlyph {
    hb_codepoint_t glyph = 0;
    double x = 0;  // pen position relative to the line's start, pixels
    double y = 0;  // offset above the baseline, pixels
};

struct Line {
    std::vector<PlacedGlyph> glyphs;
    double advance = 0;
};

double fromFixed(hb_position_t value) { return double(value) / 64; }

// Composites one glyph's coverage over the mask (source over), clipped to it.
void blend(TextMask& mask, const FT_Bitmap& bitmap, std::int64_t left, std::int64_t top) {
    // Each pixel becomes over + target * (255 - over) / 255, rounded: over 128 on target 200 gives
    // 128 + (25400 + 127) / 255 = 228, and over 255 gives 255. Rows and columns outside the mask
    // are skipped.
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const std::int64_t y = top + row;
        if (y < 0 || y >= mask.height) continue;
        const unsigned char* source = bitmap.buffer + std::ptrdiff_t(row) * bitmap.pitch;
        for (unsigned column = 0; column < bitmap.width; ++column) {
            const std::int64_t x = left + column;
            if (x < 0 || x >= mask.width) continue;
            auto& target = mask.coverage[static_cast<std::size_t>(y * mask.width + x)];
            const unsigned over = source[column];
            target = static_cast<std::uint8_t>(over + (target * (255 - over) + 127) / 255);
        }
    }
}

// One loaded face at one size, with its HarfBuzz font and metrics.
struct LoadedFont {
    FtFacePtr face;
    HbFontPtr font;
    double size = 0;
    TextMetrics metrics;  // advance unused
};

}  // namespace

class FreeTypeRasterizer::Fonts {
public:
    // A failed init leaves m_library null, which load checks, so every style then yields no font.
    Fonts() {
        if (FT_Init_FreeType(&m_library) != 0) {
            m_library = nullptr;
            ZRLog::logger("render")->error("FreeType could not be initialised; text is left out.");
        }
    }
    // The faces are cleared first because FT_Done_FreeType also discards every face it created;
    // releasing them afterwards would free them twice.
    ~Fonts() {
        m_loaded.clear();
        if (m_library) FT_Done_FreeType(m_library);
    }
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // The font for the style, or null when none can be loaded (logged once
    // per style until the next purge).
    LoadedFont* font(const TextStyle& style) {
        // A failed load is stored as a null entry, so later calls for that style return null
        // without retrying or logging until clear.
        const auto known = m_loaded.find(style);
        if (known != m_loaded.end()) return known->second.get();
        auto loaded = load(style);
        if (!loaded) {
            ZRLog::logger("render")->error("No font could be loaded for {}; that text is left out.",
                                           describe(style));
        }
        return m_loaded.emplace(style, std::move(loaded)).first->second.get();
    }

    void clear() { m_loaded.clear(); }

private:
    static std::string describe(const TextStyle& style) {
        std::ostringstream out;
        out << style;
        return out.str();
    }

    std::unique_ptr<LoadedFont> load(const TextStyle& style) {
        if (!m_library) return nullptr;
        const auto file = locate(style);
        if (!file) return nullptr;
        FT_Face rawFace = nullptr;
        if (FT_New_Face(m_library, file->path.c_str(), file->index, &rawFace) != 0) return nullptr;
        FtFacePtr face{rawFace};
        // quarterPixels * 16 equals pixels * 64: 48 quarter pixels (12 px) give 768. At 72 dpi a
        // point is a pixel, so the char size is in pixels.
        const auto scale = static_cast<int>(style.quarterPixels * 16);  // 26.6 fixed point
        if (!FT_IS_SCALABLE(face) || FT_Set_Char_Size(face.get(), 0, scale, 72, 72) != 0) {
            return nullptr;
        }
        // The HarfBuzz face keeps its own reference to the FreeType face, so ours is dropped once
        // the font holds it.
        hb_face_t* hbFace = hb_ft_face_create_referenced(face.get());
        HbFontPtr font{hb_font_create(hbFace)};
        hb_face_destroy(hbFace);
        // HarfBuzz uses the same 26.6 scale, so positions and extents come back in 1/64 pixel,
        // which fromFixed converts.
        hb_font_set_scale(font.get(), scale, scale);
        auto loaded = std::make_unique<LoadedFont>();
        loaded->size = style.pixels();
        loaded->metrics = metricsOf(font.get());
        loaded->face = std::move(face);
        loaded->font = std::move(font);
        return loaded;
    }

    static TextMetrics metricsOf(hb_font_t* font) {
        hb_font_extents_t extents{};
        hb_font_get_h_extents(font, &extents);
        hb_position_t cap = 0;
        hb_position_t x = 0;
        hb_ot_metrics_get_position_with_fallback(font, HB_OT_METRICS_TAG_CAP_HEIGHT, &cap);
        hb_ot_metrics_get_position_with_fallback(font, HB_OT_METRICS_TAG_X_HEIGHT, &x);
        // HarfBuzz gives the descender as a negative value, so it is negated into a positive
        // descent.
        return {0, fromFixed(extents.ascender), -fromFixed(extents.descender), fromFixed(cap),
                fromFixed(x)};
    }

    FT_Library m_library = nullptr;
    std::unordered_map<TextStyle, std::unique_ptr<LoadedFont>> m_loaded;
};

namespace {

// Shapes the text as one line; tracking adds size * tracking / 1000 after
// every glyph, and the advance leaves out the spacing after the last one.
Line layOut(LoadedFont& font, std::string_view text, const TextStyle& style) {
    HbBufferPtr buffer{hb_buffer_create()};
    const auto length = static_cast<int>(text.size());
    hb_buffer_add_utf8(buffer.get(), text.data(), length, 0, length);
    hb_buffer_guess_segment_properties(buffer.get());
    hb_shape(font.font.get(), buffer.get(), nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &count);
    // Tracking is in thousandths of the size: size 16 with tracking 50 adds 0.8 px after each
    // glyph.
    const double kern = font.size * double(style.tracking) / 1000;
    Line line;
    double pen = 0;
    for (unsigned i = 0; i < count; ++i) {
        line.glyphs.push_back({infos[i].codepoint, pen + fromFixed(positions[i].x_offset),
                               fromFixed(positions[i].y_offset)});
        pen += fromFixed(positions[i].x_advance) + kern;
    }
    // With no glyphs the pen is 0, and subtracting kern would make the advance negative, so it
    // stays 0.
    line.advance = count == 0 ? 0 : pen - kern;
    return line;
}

void drawLine(LoadedFont& font, const Line& line, const TextMaskLayout& layout, TextMask& mask) {
    FT_Face face = font.face.get();
    for (const PlacedGlyph& placed : line.glyphs) {
        // Hinting and embedded bitmaps are off so the outlines keep HarfBuzz's positions; glyphs
        // that fail to load or are not outlines are skipped.
        if (FT_Load_Glyph(face, placed.glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) continue;
        if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) continue;
        const double x = layout.pad + placed.x;
        // placed.y counts up from the baseline while mask rows grow downward, hence the
        // subtraction.
        const double y = layout.baseline - placed.y;
        const double wholeX = std::floor(x);
        const double wholeY = std::floor(y);
        // Only the fractional pixel goes into the outline, in 26.6 units, with y negated because
        // outline y points up: x 10.3 gives whole 10 and a shift of lround(19.2) = 19. The whole
        // part is added when blending.
        FT_Outline_Translate(&face->glyph->outline, FT_Pos(std::lround((x - wholeX) * 64)),
                             -FT_Pos(std::lround((y - wholeY) * 64)));
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) continue;
        // bitmap_top counts upward from the pen, so it is subtracted from the downward row.
        blend(mask, face->glyph->bitmap, std::int64_t(wholeX) + face->glyph->bitmap_left,
              std::int64_t(wholeY) - face->glyph->bitmap_top);
    }
}

}  // namespace

FreeTypeRasterizer::FreeTypeRasterizer() : m_fonts(std::make_unique<Fonts>()) {}

FreeTypeRasterizer::~FreeTypeRasterizer() = default;

std::optional<double> FreeTypeRasterizer::advance(std::string_view text, const TextStyle& style) {
    LoadedFont* font = m_fonts->font(style);
    if (!font) return std::nullopt;
    return layOut(*font, text, style).advance;
}

std::optional<RasterisedText> FreeTypeRasterizer::rasterise(std::string_view text,
                                                            const TextStyle& style) {
    LoadedFont* font = m_fonts->font(style);
    if (!font) return std::nullopt;
    const Line line = layOut(*font, text, style);
    // The mask's size comes from the line's advance and the font's ascent and descent; when no
    // layout results, nothing is rasterised.
    const auto layout =
        textMaskLayout(font->size, line.advance, font->metrics.ascent, font->metrics.descent);
    if (!layout) return std::nullopt;
    RasterisedText result;
    result.mask.width = layout->width;
    result.mask.height = layout->height;
    result.mask.coverage.assign(static_cast<std::size_t>(layout->width * layout->height), 0);
    drawLine(*font, line, *layout, result.mask);
    result.originX = layout->pad;
    result.baseline = layout->baseline;
    result.metrics = font->metrics;
    // Cached metrics carry advance 0, so this text's line supplies it.
    result.metrics.advance = line.advance;
    return result;
}

// Drops every cached font, failed lookups included, so the next request loads again and a failure
// is logged again.
void FreeTypeRasterizer::purge() { m_fonts->clear(); }

}  // namespace zoriva
