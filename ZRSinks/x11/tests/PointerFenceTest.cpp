// The fence on a real X server. The desk leaves a gap between its monitors,
// so the server's own confinement of the pointer to the monitors is off and
// only the barriers keep a moving pointer out of the region.
#include <gtest/gtest.h>

#include <utility>

#include "zoriva/sinks/PointerFence.hpp"
#include "zoriva/x11/X11Connection.hpp"
#include "zoriva/x11/testing/HeadlessDesk.hpp"

namespace zoriva {
namespace {

using x11::testing::HeadlessDesk;
using Position = std::pair<std::int32_t, std::int32_t>;

const Rect mainFrame{0, 0, 1920, 1080};
const Rect sideFrame{2560, 1080, 1280, 720};
// Parked off the main display's bottom-right corner, in the gap.
const Rect region{1920, 1080, 600, 600};

class PointerFenceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(connection); }

    bool onRegion(Position at) const { return region.contains({double(at.first), double(at.second)}); }
    // From just inside the main display's corner, diagonally into the region.
    Position pushTowardsTheRegion() {
        desk.movePointer(1900, 1060);
        desk.nudgePointer(60, 60);
        return desk.pointer();
    }

    HeadlessDesk desk{{.monitors = {{.width = 1920, .height = 1080, .primary = true},
                                    {.x = 2560, .y = 1080, .width = 1280, .height = 720}}}};
    std::unique_ptr<x11::X11Connection> connection = x11::X11Connection::open(desk.display()).connection;
};

TEST_F(PointerFenceTest, BarriersHoldAMovingPointerOffTheRegionUntilLowered) {
    ASSERT_TRUE(onRegion(pushTowardsTheRegion())) << "the desk does not let the pointer reach the region unfenced";

    PointerFence fence(*connection);
    ASSERT_TRUE(fence.raise(region, {mainFrame, sideFrame}));
    EXPECT_TRUE(fence.isRaised());
    const Position held = pushTowardsTheRegion();
    EXPECT_FALSE(onRegion(held)) << held.first << "," << held.second;

    // Each edge lets a pointer that is already inside leave.
    const struct {
        Position from;
        std::int16_t dx, dy;
    } exits[] = {{{1925, 1300}, -30, 0}, {{2515, 1300}, 30, 0}, {{2200, 1085}, 0, -30}, {{2200, 1675}, 0, 30}};
    for (const auto& exit : exits) {
        desk.movePointer(exit.from.first, exit.from.second);
        desk.nudgePointer(exit.dx, exit.dy);
        EXPECT_FALSE(onRegion(desk.pointer())) << exit.from.first << "," << exit.from.second;
    }

    fence.lower();
    EXPECT_FALSE(fence.isRaised());
    ASSERT_FALSE(connection->sync());  // the deletions reach the server before the desk's next motion
    EXPECT_TRUE(onRegion(pushTowardsTheRegion()));
}

TEST_F(PointerFenceTest, DroppingTheFenceTakesItsBarriersDown) {
    {
        PointerFence fence(*connection);
        ASSERT_TRUE(fence.raise(region, {mainFrame, sideFrame}));
        ASSERT_FALSE(onRegion(pushTowardsTheRegion()));
    }
    ASSERT_FALSE(connection->sync());
    EXPECT_TRUE(onRegion(pushTowardsTheRegion()));
}

// A jump onto the region (a tablet, another application's warp) passes any
// barrier; the send-back puts the pointer on the nearest real point.
TEST_F(PointerFenceTest, SendBackMovesAPointerOnTheRegionToTheNearestRealPoint) {
    PointerFence fence(*connection);
    ASSERT_TRUE(fence.raise(region, {mainFrame, sideFrame}));
    const struct {
        Position jump;
        bool sentBack;
        Position landing;
    } cases[] = {
        {{1950, 1100}, true, {1919, 1079}},  // near the main display's corner
        {{2500, 1300}, true, {2560, 1300}},  // near the side display's left edge
        {{500, 500}, false, {500, 500}},     // already on a real display
        {{2600, 500}, false, {2600, 500}},   // in the gap but off the region: not the fence's business
    };
    for (const auto& c : cases) {
        desk.movePointer(c.jump.first, c.jump.second);
        EXPECT_EQ(fence.sendBack(), c.sentBack) << c.jump.first << "," << c.jump.second;
        EXPECT_EQ(desk.pointer(), c.landing);
    }
}

TEST_F(PointerFenceTest, RefusesRegionsItCannotFence) {
    PointerFence fence(*connection);
    for (const Rect bad : {Rect{1920, 1080, 0, 600}, Rect{-10, 0, 100, 100}, Rect{32700, 0, 100, 100},
                           Rect{1920.5, 1080, 600, 600}}) {
        EXPECT_FALSE(fence.raise(bad, {mainFrame})) << bad;
        EXPECT_FALSE(fence.isRaised());
    }
    // Without barriers the last region is still guarded by sending the pointer back.
    desk.movePointer(1950, 1100);
    EXPECT_TRUE(fence.sendBack());
    fence.lower();
    desk.movePointer(1950, 1100);
    EXPECT_FALSE(fence.sendBack());
}

}  // namespace
}  // namespace zoriva
