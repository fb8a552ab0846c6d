/*
 * Turns the core's render plan into a render frame for the compositor: one render tile per plan
 * tile, in plan order, on the stage background with no slate. Each tile's identity colour comes
 * from the palette by its colour index and serves both its optional frame and its label. A live
 * tile draws the surface the caller's provider gives for its display, and falls back to a
 * placeholder named after the tile when there is no provider or no surface. Blank and ghost tiles
 * map to their own sources.
 */
#include "zoriva/engine/StagePicture.hpp"

#include "zoriva/foundation/ZRPalette.hpp"

namespace zoriva {

namespace {

// A tile draws its identity frame only with a frame alpha above this.
constexpr double frameAlphaThreshold = 0.01;

RenderLabel::Corner renderCorner(core::LabelCorner corner) {
    switch (corner) {
        case core::LabelCorner::TopLeft: return RenderLabel::Corner::topLeft;
        case core::LabelCorner::TopRight: return RenderLabel::Corner::topRight;
        case core::LabelCorner::BottomLeft: return RenderLabel::Corner::bottomLeft;
        case core::LabelCorner::BottomRight: return RenderLabel::Corner::bottomRight;
    }
    // Reached only for a value outside the listed cases, which falls back to the top-left corner.
    return RenderLabel::Corner::topLeft;
}

RenderTile::Source source(const core::Tile& tile, const StagePicture::SurfaceProvider& surfaces) {
    switch (tile.kind) {
        case core::TileKind::Live:
            // Either a missing provider or a null surface from it leads to the placeholder below.
            if (auto surface = surfaces ? surfaces(DisplayID(tile.display)) : nullptr) {
                return tileSource::Surface{std::move(surface)};
            }
            return tileSource::Placeholder{tile.name};
        case core::TileKind::Blank: return tileSource::Blank{};
        case core::TileKind::Ghost: return tileSource::Ghost{};
        case core::TileKind::Placeholder: return tileSource::Placeholder{tile.name};
    }
    // A tile kind outside the listed cases is also drawn as a named placeholder.
    return tileSource::Placeholder{tile.name};
}

// A ghost is always labelled with its number at the top-left, whatever the plan asks.
std::optional<RenderLabel> label(const core::Tile& tile, const RGBA& identity) {
    // Starts as a full-opacity numeral in the identity colour at the top-left, and the plan's
    // style then changes the text and corner.
    RenderLabel label{.number = tile.number,
                      .text = std::nullopt,
                      .color = identity,
                      .opacity = 1,
                      .corner = RenderLabel::Corner::topLeft};
    if (tile.kind == core::TileKind::Ghost) return label;
    // Hidden gives no label, Numeral keeps only the number, and Full adds the tile's name beside
    // it.
    switch (tile.label) {
        case core::LabelStyle::Hidden: return std::nullopt;
        case core::LabelStyle::Numeral: break;
        case core::LabelStyle::Full: label.text = tile.name; break;
    }
    label.corner = renderCorner(tile.label_corner);
    return label;
}

RenderTile renderTile(const core::Tile& tile, const StagePicture::SurfaceProvider& surfaces) {
    const RGBA identity = ZRPalette::identity(tile.color_index);
    std::optional<RGBA> frameColor;
    // Example: a frame alpha of 0.005 draws no frame, while 0.5 draws one in the identity colour
    // at alpha 0.5.
    if (tile.frame_alpha > frameAlphaThreshold) {
        frameColor = identity.withAlpha(static_cast<float>(tile.frame_alpha));
    }
    return {
        .source = source(tile, surfaces),
        .srcRect = {tile.src.x, tile.src.y, tile.src.w, tile.src.h},
        .dstRect = {tile.dst.x, tile.dst.y, tile.dst.w, tile.dst.h},
        .opacity = static_cast<float>(tile.opacity),
        .cornerRadius = static_cast<float>(tile.corner_radius),
        .frameColor = frameColor,
        .label = label(tile, identity),
        .shadowAlpha = static_cast<float>(tile.shadow_alpha),
    };
}

}  // namespace

RenderFrame StagePicture::frame(const core::RenderPlan& plan, const SurfaceProvider& surfaces) {
    RenderFrame frame{.canvas = {plan.canvas_width, plan.canvas_height},
                      .background = ZRPalette::stage,
                      .tiles = {},
                      .slate = slate::None{}};
    frame.tiles.reserve(plan.tiles.size());
    for (const core::Tile& tile : plan.tiles) frame.tiles.push_back(renderTile(tile, surfaces));
    return frame;
}

}  // namespace zoriva
