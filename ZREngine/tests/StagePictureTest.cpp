/*
 * Tests StagePicture::frame, which turns a core::RenderPlan into a RenderFrame. The frame keeps
 * the canvas size, the stage background, no slate and the plan's tile order, and copies each
 * tile's geometry, opacity, corner radius and shadow. It picks a tile's source by its kind and by
 * what the surface provider returns, gives a frame colour only above an alpha threshold, and
 * builds labels from style and corner, with ghosts overriding both. Helpers build a 1280×720 live
 * plan of tiles with number 2 and colour index 1.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "zoriva/engine/StagePicture.hpp"
#include "zoriva/foundation/MemorySurface.hpp"
#include "zoriva/foundation/ZRPalette.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;

// Number 2, colour index 1 and the name "Display " plus the display text are fixed, so the
// expected labels and placeholders can use them.
core::Tile tile(const char* display, core::TileKind kind = core::TileKind::Live) {
    core::Tile t;
    t.display = display;
    t.number = 2;
    t.name = std::string("Display ") + display;
    t.color_index = 1;
    t.kind = kind;
    return t;
}

core::RenderPlan plan(std::vector<core::Tile> tiles) {
    core::RenderPlan p;
    p.canvas_width = 1280;
    p.canvas_height = 720;
    p.air = core::Air::Live;
    p.tiles = std::move(tiles);
    return p;
}

// Renders a single tile and expects exactly one tile back. A null provider means no surfaces at
// all.
RenderTile only(const core::Tile& t, const StagePicture::SurfaceProvider& surfaces = nullptr) {
    const RenderFrame frame = StagePicture::frame(plan({t}), surfaces);
    EXPECT_EQ(frame.tiles.size(), 1u);
    return frame.tiles.at(0);
}

TEST(StagePicture, FrameKeepsCanvasAndTileOrderOnTheStageBackground) {
    core::Tile back = tile("A");
    core::Tile front = tile("B", core::TileKind::Blank);
    back.dst = {10.5, 20, 640, 360};
    back.src = {0, 0.25, 1, 0.5};
    back.opacity = 0.5;
    back.corner_radius = 12;
    back.shadow_alpha = 0.3;

    // The back tile comes first in the plan and must stay first in the frame's tiles.
    const RenderFrame frame = StagePicture::frame(plan({back, front}), nullptr);
    EXPECT_EQ(frame.canvas, (PixelSize{1280, 720}));
    EXPECT_EQ(frame.background, ZRPalette::stage);
    EXPECT_EQ(frame.slate, RenderSlate{slate::None{}});
    ASSERT_EQ(frame.tiles.size(), 2u);
    EXPECT_EQ(frame.tiles[0].dstRect, (Rect{10.5, 20, 640, 360}));
    EXPECT_EQ(frame.tiles[0].srcRect, (Rect{0, 0.25, 1, 0.5}));
    EXPECT_EQ(frame.tiles[0].opacity, 0.5f);
    EXPECT_EQ(frame.tiles[0].cornerRadius, 12.0f);
    EXPECT_EQ(frame.tiles[0].shadowAlpha, 0.3f);
    EXPECT_EQ(frame.tiles[1].source, RenderTile::Source{tileSource::Blank{}});
}

TEST(StagePicture, LiveTilesUseTheirDisplaysSurfaceOrAPlaceholderWithTheName) {
    const std::shared_ptr<Surface> surfaceA = MemorySurface::make(4, 4);
    std::vector<DisplayID> asked;
    // Records every display it is asked for and has a surface only for "A".
    const StagePicture::SurfaceProvider surfaces = [&](const DisplayID& id) {
        asked.push_back(id);
        return id == DisplayID("A") ? surfaceA : nullptr;
    };

    const RenderFrame frame = StagePicture::frame(
        plan({tile("A"), tile("B"), tile("C", core::TileKind::Placeholder),
              tile("D", core::TileKind::Ghost)}),
        surfaces);
    // Only the two live tiles ask the provider; placeholder and ghost kinds never do.
    EXPECT_THAT(asked, ElementsAre("A", "B"));
    ASSERT_EQ(frame.tiles.size(), 4u);
    EXPECT_EQ(frame.tiles[0].source, RenderTile::Source{tileSource::Surface{surfaceA}});
    // B is live, but the provider returned null, so it falls back to a placeholder showing its
    // name.
    EXPECT_EQ(frame.tiles[1].source, RenderTile::Source{tileSource::Placeholder{"Display B"}});
    EXPECT_EQ(frame.tiles[2].source, RenderTile::Source{tileSource::Placeholder{"Display C"}});
    EXPECT_EQ(frame.tiles[3].source, RenderTile::Source{tileSource::Ghost{}});

    // Without any provider, even A falls back to its placeholder.
    EXPECT_EQ(only(tile("A")).source, RenderTile::Source{tileSource::Placeholder{"Display A"}})
        << "no provider at all";
}

// The cases cover the edges: 0.01 itself gives no frame and 0.011 does. Negative and NaN alphas
// give none, and an expected colour carries the frame alpha as its own alpha.
TEST(StagePicture, FrameColourNeedsAFrameAlphaAboveOneHundredth) {
    const struct {
        double frameAlpha;
        bool hasFrame;
    } cases[] = {{0, false},
                 {0.01, false},
                 {0.011, true},
                 {0.6, true},
                 {1, true},
                 {-1, false},
                 {std::numeric_limits<double>::quiet_NaN(), false}};
    for (const auto& c : cases) {
        core::Tile t = tile("A");
        t.frame_alpha = c.frameAlpha;
        t.color_index = 7;  // wraps to the fourth identity colour
        const auto expected = c.hasFrame ? std::optional(RGBA::hex(0xAD4D83, float(c.frameAlpha)))
                                         : std::nullopt;
        EXPECT_EQ(only(t).frameColor, expected) << c.frameAlpha;
    }
}

TEST(StagePicture, LabelsFollowTheStyleAndCorner) {
    using Corner = RenderLabel::Corner;
    // Matches the helper's colour index 1, so every label expects this colour.
    const RGBA identity = ZRPalette::identity(1);
    // Hidden gives no label, Numeral gives the number alone, and Full adds the name. Each
    // LabelCorner maps to the matching RenderLabel corner.
    const struct {
        core::LabelStyle style;
        core::LabelCorner corner;
        std::optional<RenderLabel> expected;
    } cases[] = {
        {core::LabelStyle::Hidden, core::LabelCorner::BottomRight, std::nullopt},
        {core::LabelStyle::Numeral, core::LabelCorner::TopLeft,
         RenderLabel{2, std::nullopt, identity, 1, Corner::topLeft}},
        {core::LabelStyle::Numeral, core::LabelCorner::TopRight,
         RenderLabel{2, std::nullopt, identity, 1, Corner::topRight}},
        {core::LabelStyle::Full, core::LabelCorner::BottomLeft,
         RenderLabel{2, "Display A", identity, 1, Corner::bottomLeft}},
        {core::LabelStyle::Full, core::LabelCorner::BottomRight,
         RenderLabel{2, "Display A", identity, 1, Corner::bottomRight}},
    };
    for (const auto& c : cases) {
        core::Tile t = tile("A");
        t.label = c.style;
        t.label_corner = c.corner;
        EXPECT_EQ(only(t).label, c.expected) << c.style << " " << c.corner;
    }
}

// A ghost ignores its style and corner: even Hidden at bottom right gives the number at top left.
TEST(StagePicture, GhostsAlwaysShowTheirNumberTopLeft) {
    const RenderLabel expected{2, std::nullopt, ZRPalette::identity(1), 1, RenderLabel::Corner::topLeft};
    for (const auto style : {core::LabelStyle::Hidden, core::LabelStyle::Numeral, core::LabelStyle::Full}) {
        core::Tile ghost = tile("A", core::TileKind::Ghost);
        ghost.label = style;
        ghost.label_corner = core::LabelCorner::BottomRight;
        EXPECT_EQ(only(ghost).label, expected) << style;
    }
}

}  // namespace
}  // namespace zoriva
