// Everything on the Stage that is not a captured picture: shadows, the
// identity frame and hairline on a tile's edge, the panels standing in for a
// display, label chips and the slate, as Draws for the shape, shadow and text
// programs. Made fresh for every frame.
//
// Sizes scale with the canvas through `unit` = canvas height / 1080; `px(n)`
// below is round(n * unit) pixels, at least 1 unless a method says otherwise.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "zoriva/foundation/PixelSize.hpp"
#include "zoriva/foundation/Point.hpp"
#include "zoriva/foundation/RGBA.hpp"
#include "zoriva/foundation/Rect.hpp"
#include "zoriva/render/Draw.hpp"
#include "zoriva/render/RenderLabel.hpp"
#include "zoriva/render/RenderSlate.hpp"
#include "zoriva/render/RenderStrings.hpp"
#include "zoriva/render/RenderTile.hpp"
#include "zoriva/render/TextCache.hpp"

namespace zoriva {

class Chrome {
public:
    // The label chip's sizes for one tile width, in pixels (already scaled).
    struct ChipMetrics {
        double chipHeight = 0;
        double cornerRadius = 0;
        double borderWidth = 0;  // at least 2
        double numberSize = 0;
        double inset = 0;  // from the tile's edges
        double padding = 0;  // on each side of the number
        bool showsName = false;

        bool operator==(const ChipMetrics&) const = default;
    };

    Chrome(PixelSize canvas, TextCache& text, RenderStrings strings = {},
           std::optional<RGBA> tileOutline = std::nullopt);

    PixelSize canvas;
    double unit;
    TextCache& text;
    RenderStrings strings;
    std::optional<RGBA> tileOutline;
    std::vector<Draw> draws;  // in drawing order

    // The starting uniforms for a rounded rectangle: mode solid, no frame, no
    // hairline, transparent black colours.
    QuadUniforms baseUniforms(const Rect& shape, double radius, double opacity) const;
    // Adds the tile's identity frame and, when asked and an outline colour is
    // set, the outline hairline; the quad covers both.
    QuadUniforms withTileEdge(QuadUniforms uniforms, const RenderTile& tile, bool hairline) const;

    // The drop shadow under a tile, only in the bands an opaque tile leaves visible.
    void shadow(const RenderTile& under);
    // The panel for a placeholder (plain, its word, shortened to fit when
    // `truncatable`) or a blanked display (hatched).
    void standIn(const RenderTile& tile, bool hatched, std::string_view word, bool truncatable);
    // A faint panel where a tile leaves or arrives, with its number chip.
    void ghost(const RenderTile& tile);
    // A plain panel for a surface that cannot be drawn.
    void unavailable(const RenderTile& tile);
    // The chip with the display's number and, on wide tiles, its name.
    void label(const RenderLabel& label, const Rect& tile, float tileOpacity);
    // A text draw with the entry's cap height centred on `at`.
    void centred(const TextCache::Entry& entry, Point at, RGBA color, double opacity);
    // The full-canvas slate; nothing for `None`.
    void slate(const RenderSlate& slate);

    // None for a tile narrower than px(80).
    std::optional<ChipMetrics> chipMetrics(double tileWidth) const;

private:
    double px(double nominal, double minimum = 1) const;
    TextStyle styleOfSize(double nominal, TextStyle::Weight weight,
                          TextStyle::Family family = TextStyle::Family::proportional,
                          std::int64_t tracking = 0) const;
    void shape(const QuadUniforms& uniforms);
    void pill(const RenderTile& tile, const TextCache::Entry& word, bool hatched);
    void ghostChip(const RenderTile& tile, const RenderLabel& label, RGBA outline);
    void statusLine(const RenderSlate& slate, double baseline);
    void textAt(const TextCache::Entry& entry, double penX, double baselineY, RGBA color,
                double opacity);
};

std::ostream& operator<<(std::ostream& out, const Chrome::ChipMetrics& metrics);

}  // namespace zoriva
