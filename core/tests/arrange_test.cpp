/*
 * Checks arrange(), which turns an Input into an Arrangement. The Input holds display parts, a
 * layout, a lens and a lens tracker. The Arrangement holds ordered targets, each with a canvas
 * destination and a normalized source crop. The part and input helpers build fixtures with derived
 * fields, and expect_targets compares every target field by field, in order. The expected numbers
 * fit a 1920 x 1080 canvas with 24-point margins. The cases cover the Spotlight rail, Lens crops
 * steered by the spotlit display's cursor and window, blank and disconnected parts, Split, Inset,
 * Desk with and without lift, a lone display, and a sweep of degenerate input.
 */
#include "zoriva/core/arrange.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "rect_near.hpp"

namespace zoriva::core::arrange {
namespace {

using geometry::Point;
using geometry::Size;
using geometry::unit_rect;

// NaN and infinity feed the degenerate-input sweep at the end.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

const Lens OFF{Lens::Mode::Off, 1};
const Lens AUTO{Lens::Mode::Auto, 1};

// The name is built from id before id is moved into p.id; swapping those two lines would read a
// moved-from string. color_index is number + 10, so part A numbered 1 gets 11, which the first
// Spotlight test checks.
Part part(std::string id, Rect frame, std::uint32_t number) {
    Part p;
    p.name = "Display " + id;
    p.id = std::move(id);
    p.frame = frame;
    p.number = number;
    p.color_index = number + 10;
    p.scale = 2;
    return p;
}

// The spotlight is read from parts.front() before parts is moved, so the order of these lines
// matters and parts must not be empty.
Input input(std::vector<Part> parts, Layout layout, Lens lens = AUTO) {
    Input in;
    in.spotlight = parts.front().id;
    in.parts = std::move(parts);
    in.layout = layout;
    in.lens = lens;
    return in;
}

// A 16:10 display spotlit beside a 16:9 one: readable without the Lens.
const Part LAPTOP = part("A", {0, 0, 1440, 900}, 1);
const Part MONITOR = part("B", {1440, 0, 1920, 1080}, 2);
// A 2560 x 1440-point display: below the reading floor in the Spotlight box.
const Part LARGE = part("A", {0, 0, 2560, 1440}, 1);
const Part BESIDE_LARGE = part("B", {2560, 0, 1920, 1080}, 2);
// Auto's crop of LARGE in the Spotlight box, centred: reach 1975.47 x 1376.
const Rect LARGE_CROP_SRC{0.11416666666666671, 0.022222222222222223, 0.7716666666666666,
                          0.9555555555555556};

// One expected target, in arrangement order: display id, ghost flag, role, kind, canvas
// destination and source crop in unit coordinates.
struct Expected {
    std::string display;
    bool ghost;
    TileRole role;
    TileKind kind;
    Rect dst;
    Rect src;
};

// A count mismatch stops the check and prints the whole arrangement. Otherwise each target is
// compared under a trace naming its index, with rectangles held to EXACT.
void expect_targets(const Arrangement& arrangement, const std::vector<Expected>& expected) {
    ASSERT_EQ(arrangement.targets.size(), expected.size()) << arrangement;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Target& t = arrangement.targets[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(::testing::Message() << "target " << i << ": " << t);
        EXPECT_EQ(t.display, e.display);
        EXPECT_EQ(t.ghost, e.ghost);
        EXPECT_EQ(t.role, e.role);
        EXPECT_EQ(t.kind, e.kind);
        EXPECT_THAT(t.dst, RectNear(e.dst, EXACT));
        EXPECT_THAT(t.src, RectNear(e.src, EXACT));
    }
}

// The 16:10 laptop in the 1481.6 x 1032 box is width-bound: 1481.6 / 1.6 = 926 high, centred at y
// = 24 + (1032 - 926) / 2 = 77. The rail starts 16 points right of the box, at 1521.6. Its
// 374.4-wide tiles are 234 and 210.6 high, and with a 16-point gap the 460.6-point stack is
// centred at 540 - 230.3 = 309.7.
TEST(ArrangeSpotlight, DrawsTheSpotlightAsLargeAsTheMarginsAllowBesideTheRail) {
    const Arrangement a = arrange(input({LAPTOP, MONITOR}, Layout::Spotlight));
    EXPECT_EQ(a.layout, Layout::Spotlight);
    EXPECT_FALSE(a.lens_active);
    ASSERT_TRUE(a.spotlight_box);
    EXPECT_NEAR(a.spotlight_box->w, 1481.6, EXACT);
    EXPECT_NEAR(a.spotlight_box->h, 1032, EXACT);
    // A ghost of the spotlit display leads the rail, then the other display; the live spotlight
    // comes last.
    expect_targets(
        a,
        {
            {"A", true, TileRole::Context, TileKind::Ghost, {1521.6, 309.7, 374.4, 234}, unit_rect},
            {"B",
             false,
             TileRole::Context,
             TileKind::Live,
             {1521.6, 559.7, 374.4, 210.6},
             unit_rect},
            {"A", false, TileRole::Spotlight, TileKind::Live, {24, 77, 1481.6, 926}, unit_rect},
        });
    const Target& spot = a.targets.back();
    EXPECT_EQ(spot.name, "Display A");
    EXPECT_EQ(spot.number, 1u);
    EXPECT_EQ(spot.color_index, 11u);
    EXPECT_EQ(spot.desk_frame, LAPTOP.frame);
    EXPECT_EQ(spot.scale, 2);
    // content() returns the live target for a display id, and nullptr for an id without one.
    EXPECT_EQ(a.content("A"), &a.targets.back());
    EXPECT_EQ(a.content("C"), nullptr);
}

// The crop is centred: its x offset is (2560 - 1975.47) / 2 / 2560 = 0.114 and its y offset is
// (1440 - 1376) / 2 / 1440 = 0.022.
TEST(ArrangeSpotlight, TheLensCropsALargeDisplayToTheBox) {
    const Arrangement a = arrange(input({LARGE, BESIDE_LARGE}, Layout::Spotlight));
    EXPECT_TRUE(a.lens_active);
    EXPECT_TRUE(a.tracker.engaged);
    const Target& spot = a.targets.back();
    EXPECT_THAT(spot.src, RectNear(LARGE_CROP_SRC, EXACT));
    // The reach has the box's shape, so the spotlight fills it.
    EXPECT_THAT(spot.dst, RectNear((Rect{24, 24, 1481.6, 1032}), EXACT));
}

// A cursor or window reported on B leaves A's centred crop untouched. A cursor at A's far corner
// pushes the crop flush to the right and bottom edges. A front window on A is padded by 12 points
// on each side, so (100, 100, 1200, 800) becomes (88, 88, 1224, 824) before it is normalized in
// A's frame.
TEST(ArrangeSpotlight, TheLensSeesOnlyTheSpotlitDisplaysCursorAndWindow) {
    Input in = input({LARGE, BESIDE_LARGE}, Layout::Spotlight);
    in.cursor = Cursor{"B", {2560, 1440}};
    in.front_window = FrontWindow{"B", {0, 0, 400, 300}};
    EXPECT_THAT(arrange(in).targets.back().src, RectNear(LARGE_CROP_SRC, EXACT));

    in.cursor = Cursor{"A", {2560, 1440}};
    const Rect src = arrange(in).targets.back().src;
    EXPECT_NEAR(src.x + src.w, 1, EXACT);
    EXPECT_NEAR(src.y + src.h, 1, EXACT);

    in.front_window = FrontWindow{"A", {100, 100, 1200, 800}};
    EXPECT_THAT(arrange(in).targets.back().src,
                RectNear((Rect{88, 88, 1224, 824}).normalized_in(LARGE.frame), EXACT));
}

TEST(ArrangeSpotlight, ABlankSpotlightIsNeverCropped) {
    Part blank = LARGE;
    blank.blank = true;
    Input in = input({blank, BESIDE_LARGE}, Layout::Spotlight);
    // The tracker is fed one frame beforehand, so the expected default Tracker shows that a blank
    // spotlight clears existing tracker state.
    in.tracker.frame({std::nullopt, std::nullopt, AUTO, "A", LARGE.frame, {1481.6, 1032}, false});
    const Arrangement a = arrange(in);
    EXPECT_FALSE(a.lens_active);
    EXPECT_EQ(a.spotlight_box, std::nullopt);
    EXPECT_EQ(a.tracker, lens::Tracker{});
    EXPECT_EQ(a.targets.back().kind, TileKind::Blank);
    EXPECT_EQ(a.targets.back().src, unit_rect);
}

// Three parts give four targets: the spotlight's ghost, the blank part, the disconnected part as a
// placeholder, then the live spotlight. Only the first is a ghost, and in this layout none is
// lifted, shadowed or labelled anywhere but top left.
TEST(Arrange, EveryTargetCarriesItsPartsKind) {
    Part blank = part("B", {1440, 0, 1920, 1080}, 2);
    blank.blank = true;
    Part departed = part("C", {3360, 0, 1920, 1080}, 3);
    departed.connected = false;
    const Arrangement a = arrange(input({LAPTOP, blank, departed}, Layout::Spotlight));
    ASSERT_EQ(a.targets.size(), 4u);
    EXPECT_EQ(a.targets[0].kind, TileKind::Ghost);
    EXPECT_EQ(a.targets[1].kind, TileKind::Blank);
    EXPECT_EQ(a.targets[2].kind, TileKind::Placeholder);
    EXPECT_EQ(a.targets[3].kind, TileKind::Live);
    for (const Target& t : a.targets) {
        EXPECT_EQ(t.ghost, &t == &a.targets[0]) << t;
        EXPECT_FALSE(t.lifted) << t;
        EXPECT_EQ(t.shadow_alpha, 0) << t;
        EXPECT_EQ(t.label_corner, LabelCorner::TopLeft) << t;
    }
}

// Runs once with no spotlight and once with an id that matches no part. In both runs, a tracker
// engaged by an earlier arrangement comes back reset and no layout is reported.
TEST(Arrange, NothingIsArrangedWithoutASpotlightAmongTheParts) {
    for (const std::optional<std::string>& spotlight :
         {std::optional<std::string>{}, std::optional<std::string>{"Z"}}) {
        Input in = input({LARGE, BESIDE_LARGE}, Layout::Spotlight);
        in.tracker = arrange(in).tracker;
        ASSERT_TRUE(in.tracker.engaged);
        in.spotlight = spotlight;
        const Arrangement a = arrange(in);
        EXPECT_TRUE(a.targets.empty());
        EXPECT_EQ(a.layout, std::nullopt);
        EXPECT_FALSE(a.lens_active);
        EXPECT_EQ(a.tracker, lens::Tracker{});
    }
}

// Every requested layout collapses to Solo for one part. The 16:9 monitor fills the 1032-point
// height, making it 1032 * 16 / 9 = 1834.67 wide, centred in the 1872-point width.
TEST(Arrange, OneDisplayIsDrawnAloneWhateverTheLayout) {
    for (const Layout layout :
         {Layout::Desk, Layout::Spotlight, Layout::Split, Layout::Inset, Layout::Solo}) {
        const Arrangement a = arrange(input({MONITOR}, layout));
        EXPECT_EQ(a.layout, Layout::Solo) << layout;
        expect_targets(a, {{"B",
                            false,
                            TileRole::Spotlight,
                            TileKind::Live,
                            {24 + (1872 - 1032 * 16.0 / 9) / 2, 24, 1032 * 16.0 / 9, 1032},
                            unit_rect}});
    }
}

// Each half is (1872 - 16) / 2 = 928 wide and 928 * 9 / 16 = 522 high, centred at y = 24 + (1032 -
// 522) / 2 = 279; B starts at 24 + 928 + 16 = 968. A's 696-point-high crop leaves (1440 - 696) / 2
// = 372 points above it.
TEST(ArrangeSplit, OnlyTheSpotlitDisplayIsCropped) {
    const Arrangement a = arrange(input({LARGE, BESIDE_LARGE}, Layout::Split));
    EXPECT_TRUE(a.lens_active);
    ASSERT_TRUE(a.spotlight_box);
    EXPECT_NEAR(a.spotlight_box->w, 928, EXACT);
    EXPECT_NEAR(a.spotlight_box->h, 522, EXACT);
    // The reach (1237.33 x 696 points) keeps 16:9, so the row is unchanged.
    const double x = 928 / 0.75;
    expect_targets(
        a, {
               {"A",
                false,
                TileRole::Primary,
                TileKind::Live,
                {24, 279, 928, 522},
                {(2560 - x) / 2 / 2560, 372.0 / 1440, x / 2560, 696.0 / 1440}},
               {"B", false, TileRole::Primary, TileKind::Live, {968, 279, 928, 522}, unit_rect},
           });
}

// With the lens off, the box is the canvas less 8-point margins, 1904 x 1064. The 16:9 spotlight
// fills its height and is 1891.56 wide, at x = 8 + (1904 - 1891.56) / 2 = 14.22. The insets form a
// row ending at (1888, 1048) with 12 points between them, and they come after the spotlight in
// target order.
TEST(ArrangeInset, PutsTheSpotlightUnderTheInsets) {
    const Part third = part("C", {3360, 0, 1080, 1920}, 3);
    const Arrangement a = arrange(input({MONITOR, LAPTOP, third}, Layout::Inset, OFF));
    ASSERT_TRUE(a.spotlight_box);
    EXPECT_NEAR(a.spotlight_box->w, 1904, EXACT);
    EXPECT_NEAR(a.spotlight_box->h, 1064, EXACT);
    // The insets: 16:10 fills its 364.8-wide cell, the portrait one its 280.8-high cell.
    const double portrait_w = 280.8 * 1080 / 1920;
    expect_targets(a, {
                          {"B",
                           false,
                           TileRole::Spotlight,
                           TileKind::Live,
                           {14.222222222222172, 8, 1891.5555555555557, 1064},
                           unit_rect},
                          {"A",
                           false,
                           TileRole::Context,
                           TileKind::Live,
                           {1888 - portrait_w - 12 - 364.8, 1048 - 228, 364.8, 228},
                           unit_rect},
                          {"C",
                           false,
                           TileRole::Context,
                           TileKind::Live,
                           {1888 - portrait_w, 1048 - 280.8, portrait_w, 280.8},
                           unit_rect},
                      });
}

// Two equal displays keep their side-by-side placement at one shared size. The pre-engaged tracker
// comes back reset, and no spotlight box is reported.
TEST(ArrangeDesk, WithoutLiftStaysTrueToTheDeskAndDropsTheLens) {
    const Part left = part("A", {0, 0, 1920, 1080}, 1);
    const Part right = part("B", {1920, 0, 1920, 1080}, 2);
    Input in = input({left, right}, Layout::Desk);
    in.desk_lift = false;
    in.tracker.engaged = true;
    const Arrangement a = arrange(in);
    EXPECT_EQ(a.layout, Layout::Desk);
    EXPECT_EQ(a.spotlight_box, std::nullopt);
    EXPECT_EQ(a.tracker, lens::Tracker{});
    expect_targets(
        a,
        {
            {"A", false, TileRole::Primary, TileKind::Live, {28, 280.75, 928, 518.5}, unit_rect},
            {"B", false, TileRole::Primary, TileKind::Live, {964, 280.75, 928, 518.5}, unit_rect},
        });

    // A blank spotlight is not lifted either.
    Input blank = in;
    blank.desk_lift = true;
    // With desk_lift on, a blank spotlit part still stays unlifted, first in part order, as a
    // Blank tile.
    blank.parts[0].blank = true;
    const Arrangement unlifted = arrange(blank);
    EXPECT_EQ(unlifted.targets.size(), 2u);
    EXPECT_FALSE(unlifted.targets[0].lifted);
    EXPECT_EQ(unlifted.targets[0].kind, TileKind::Blank);
}

// Every case reserves the same box. Off and Zoom shape the lifted tile to 16:9 content, 1452.8 * 9
// / 16 = 817.2 high at y = 24 + (1032 - 817.2) / 2 = 131.4. Auto fills the whole box.
TEST(ArrangeDesk, LiftBringsTheSpotlightForwardWithContextAround) {
    struct Case {
        const char* name;
        Part spotlit;
        Lens lens;
        Rect lifted_dst;
        bool lens_active;
    };
    // Neighbours on the right only: the reserved box is (24, 24, 1452.8, 1032).
    const Rect reserved{24, 24, 1452.8, 1032};
    const Rect shaped_to_content{24, 131.4, 1452.8, 817.2};
    const Case cases[] = {
        {"Off fits the content", part("A", {0, 0, 1920, 1080}, 1), OFF, shaped_to_content, false},
        {"Zoom fits the crop",
         part("A", {0, 0, 1920, 1080}, 1),
         {Lens::Mode::Zoom, 2},
         shaped_to_content,
         true},
        {"Auto uses the whole box", part("A", {0, 0, 2560, 1440}, 1), AUTO, reserved, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Part right = part("B", {c.spotlit.frame.w, 0, 1920, 1080}, 2);
        const Arrangement a = arrange(input({c.spotlit, right}, Layout::Desk, c.lens));
        EXPECT_EQ(a.lens_active, c.lens_active);
        ASSERT_TRUE(a.spotlight_box);
        EXPECT_NEAR(a.spotlight_box->w, reserved.w, EXACT);
        ASSERT_EQ(a.targets.size(), 2u);
        const Target& context = a.targets[0];
        EXPECT_EQ(context.display, "B");
        EXPECT_EQ(context.role, TileRole::Context);
        EXPECT_EQ(context.label_corner, LabelCorner::TopRight);
        EXPECT_FALSE(context.lifted);
        // The context tile starts 38% of its own width inside the lifted tile's right edge, so the
        // lifted tile, which comes after it, overlaps that strip.
        EXPECT_NEAR(context.dst.x, c.lifted_dst.x + c.lifted_dst.w - 0.38 * context.dst.w, EXACT);
        const Target& lifted = a.targets[1];
        EXPECT_EQ(lifted.display, "A");
        EXPECT_TRUE(lifted.lifted);
        EXPECT_EQ(lifted.role, TileRole::Spotlight);
        EXPECT_EQ(lifted.kind, TileKind::Live);
        EXPECT_EQ(lifted.shadow_alpha, 0.6);
        EXPECT_THAT(lifted.dst, RectNear(c.lifted_dst, EXACT));
        // Auto's crop, converted back to points on the 2560 x 1440 display, has the reserved box's
        // aspect ratio.
        if (c.lens.mode == Lens::Mode::Auto) {
            EXPECT_NEAR(lifted.src.w * 2560 / (lifted.src.h * 1440), reserved.w / reserved.h,
                        EXACT);
        }
    }
}

// Context tiles keep part order, and each label corner follows that tile's side of the spotlit
// display: left gets TopLeft, right TopRight, below BottomLeft. The lifted spotlight comes last.
TEST(ArrangeDesk, ContextTilesFollowPartOrderUnderTheLiftedTile) {
    const Part middle = part("B", {1920, 0, 1920, 1080}, 2);
    const Part left = part("A", {0, 0, 1920, 1080}, 1);
    const Part right = part("C", {3840, 0, 1920, 1080}, 3);
    const Part below = part("D", {1920, 1080, 1920, 1080}, 4);
    Input in = input({left, middle, right, below}, Layout::Desk, OFF);
    in.spotlight = "B";
    const Arrangement a = arrange(in);
    ASSERT_EQ(a.targets.size(), 4u);
    EXPECT_EQ(a.targets[0].display, "A");
    EXPECT_EQ(a.targets[0].label_corner, LabelCorner::TopLeft);
    EXPECT_EQ(a.targets[1].display, "C");
    EXPECT_EQ(a.targets[1].label_corner, LabelCorner::TopRight);
    EXPECT_EQ(a.targets[2].display, "D");
    EXPECT_EQ(a.targets[2].label_corner, LabelCorner::BottomLeft);
    EXPECT_EQ(a.targets[3].display, "B");
    EXPECT_TRUE(a.targets[3].lifted);
}

// Runs 5 spotlit frames x 5 other frames x 3 canvases x 5 layouts x 4 lenses = 1500 arrangements,
// each with a non-finite cursor and front window on the spotlit display. Every one must yield
// targets, and every rectangle in them must be finite.
TEST(Arrange, DegenerateInputNeverYieldsNaNRectangles) {
    const std::vector<Rect> frames{{NaN, NaN, NaN, NaN},
                                   {INF, -INF, INF, INF},
                                   {0, 0, 0, 0},
                                   {10, 10, -100, -50},
                                   {0, 0, 1920, 1080}};
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> canvases{
        {1920, 1080}, {0, 0}, {64, 16384}};
    const std::vector<Lens> lenses{OFF, AUTO, {Lens::Mode::Window, 1}, {Lens::Mode::Zoom, 3}};
    for (const Rect& spotlit : frames) {
        for (const Rect& other : frames) {
            for (const auto& [width, height] : canvases) {
                for (const Layout layout : {Layout::Desk, Layout::Spotlight, Layout::Split,
                                            Layout::Inset, Layout::Solo}) {
                    for (const Lens& lens : lenses) {
                        Input in =
                            input({part("A", spotlit, 1), part("B", other, 2), part("C", other, 3)},
                                  layout, lens);
                        in.canvas_width = width;
                        in.canvas_height = height;
                        in.cursor = Cursor{"A", {NaN, INF}};
                        in.front_window = FrontWindow{"A", {NaN, 0, INF, 10}};
                        const Arrangement a = arrange(in);
                        ASSERT_FALSE(a.targets.empty());
                        for (const Target& t : a.targets) {
                            ASSERT_THAT(t.dst, IsFiniteRect()) << a;
                            ASSERT_THAT(t.src, IsFiniteRect()) << a;
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace zoriva::core::arrange
