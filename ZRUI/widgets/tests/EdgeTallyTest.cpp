/*
 * Tests the edge tally: each view state against a golden image, the tally window's flags and input
 * mask, and the controller that keeps one window per display in step with the model. Model changes
 * reach the windows only when the manual scheduler runs its pending work. That lets the tests
 * check the state both before and after, and count how many refreshes a burst costs.
 */
#include <gtest/gtest.h>

#include <string>

#include <QGuiApplication>

#include "DirectorFixture.hpp"
#include "GoldenImage.hpp"
#include "zoriva/ui/EdgeTallyGeometry.hpp"
#include "zoriva/widgets/EdgeTallyController.hpp"
#include "zoriva/widgets/EdgeTallyView.hpp"
#include "zoriva/widgets/EdgeTallyWindow.hpp"

namespace zoriva {
namespace {

using testing::DirectorFixture;

// Each coordinate is truncated toward zero, so 0.4 becomes 0.
QRect rounded(const Rect& rect) { return {int(rect.x), int(rect.y), int(rect.width), int(rect.height)}; }

// Where the controller should put a display's tally at the application's pixel ratio.
QRect tallyFrame(const Rect& display) {
    // Computed at the application's pixel ratio so the expected frame matches the screen the test
    // runs on.
    return rounded(EdgeTallyGeometry::windowFrame(display, qGuiApp->devicePixelRatio()));
}

TEST(EdgeTallyView, EachStateDrawsItsShape) {
    for (const EdgeTallyState state : {EdgeTallyState::live, EdgeTallyState::seen, EdgeTallyState::blank}) {
        EdgeTallyView view;
        view.resize(240, 22);
        view.setEntry({.id = "a", .number = 2, .colorIndex = 1, .state = state});
        // Compared with a stored image named after the state's raw value.
        EXPECT_TRUE(testing::matchesGolden(view.grab().toImage(), "tally-" + std::string(rawValue(state))));
    }
}

TEST(EdgeTallyWindow, StaysOutOfThePresentersWay) {
    EdgeTallyWindow window;
    const Qt::WindowFlags flags = window.windowFlags();
    // Together the flags keep the window out of input, focus and window-manager placement, and
    // keep it above other windows.
    EXPECT_TRUE(flags.testFlag(Qt::X11BypassWindowManagerHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));

    window.setGeometry(0, 0, 1920, 22);
    window.show();
    // Only the bar and the badge are the window's: the desk below shows around them.
    EXPECT_TRUE(window.mask().contains(QPoint(1000, 2)));
    // The badge reaches lower than the bar only near the left end, so (1000, 15) falls outside
    // both and the desk shows there.
    EXPECT_TRUE(window.mask().contains(QPoint(30, 15)));
    EXPECT_FALSE(window.mask().contains(QPoint(1000, 15)));
}

class EdgeTallyControllerTest : public DirectorFixture {
protected:
    EdgeTallyControllerTest() {
        setDesk(testing::threeDisplays(AirState::live));
        tallies.start();
    }

    // The snapshot and the platform's displays for it, as the engine sets them.
    void setDesk(const StageSnapshot& snapshot) {
        // Descriptors are set before the snapshot, as the engine sets them.
        std::vector<DisplayDescriptor> displays;
        for (const DisplayTile& tile : snapshot.tiles) displays.push_back(testing::descriptorOf(tile));
        model.setDisplays(displays);
        model.setSnapshot(snapshot);
    }

    std::vector<std::string> visibleTallies() const {
        std::vector<std::string> ids;
        for (const auto& [id, entry] : tallies.shown()) {
            // A tally can be in shown() and still be hidden, so visibility is asked of its window.
            if (tallies.window(id)->isVisible()) ids.push_back(id.raw);
        }
        return ids;
    }

    EdgeTallyController tallies{model, scheduler};
};

TEST_F(EdgeTallyControllerTest, StartShowsATallyForEachDisplayViewersSee) {
    // A window exists for each of the three displays, but the never-shared one stays hidden.
    EXPECT_EQ(tallies.windowCount(), 3u);
    EXPECT_EQ(visibleTallies(), (std::vector<std::string>{"left", "middle"}));
    EXPECT_EQ(tallies.visibleTallyCount(), 2u);
    EXPECT_EQ(tallies.window("left")->view().entry().state, EdgeTallyState::live);
    EXPECT_EQ(tallies.window("middle")->view().entry().state, EdgeTallyState::seen);
    // The middle display's frame starts at x = 1920, beside the first display.
    EXPECT_EQ(tallies.window("middle")->geometry(),
              tallyFrame({1920, 0, 1920, 1080}));
}

TEST_F(EdgeTallyControllerTest, FollowsTheAirStateOnTheNextTurnOfTheLoop) {
    const struct {
        AirState air;
        std::vector<std::string> visible;
        EdgeTallyState left;
    } steps[] = {
        {AirState::slate, {}, EdgeTallyState::hidden},
        {AirState::panic, {"left", "middle"}, EdgeTallyState::blank},
        {AirState::hold, {"left", "middle"}, EdgeTallyState::live},
    };
    for (const auto& step : steps) {
        setAir(step.air);
        // Nothing changes until the scheduler runs the refresh that the model change posted.
        scheduler.runPending();
        EXPECT_EQ(visibleTallies(), step.visible) << step.air;
        // Slate hides every tally, panic blanks the spotlight's tally, and hold keeps it live.
        EXPECT_EQ(tallies.shown().at("left").state, step.left) << step.air;
    }
}

TEST_F(EdgeTallyControllerTest, ABurstOfChangesCostsOneRefresh) {
    setAir(AirState::slate);
    setAir(AirState::panic);
    setAir(AirState::live);
    // Three changes before the loop turns leave a single pending refresh.
    EXPECT_EQ(scheduler.pendingCount(), 1u);
    scheduler.runPending();
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    EXPECT_EQ(tallies.visibleTallyCount(), 2u);
}

TEST_F(EdgeTallyControllerTest, AnUnpluggedDisplaysTallyGoesAndAMovedOneFollows) {
    std::vector<DisplayDescriptor> displays = model.displays();
    displays.erase(displays.begin());         // "left" unplugged
    displays[0].frame = {0, 0, 2560, 1440};   // "middle" moved into its place and grew
    model.setDisplays(displays);
    scheduler.runPending();
    // The unplugged display's window is gone, not merely hidden.
    EXPECT_EQ(tallies.window("left"), nullptr);
    EXPECT_EQ(tallies.windowCount(), 2u);
    EXPECT_EQ(tallies.window("middle")->geometry(), tallyFrame({0, 0, 2560, 1440}));

    // Less than a point is rounding, not a move.
    EdgeTallyWindow* middle = tallies.window("middle");
    displays[0].frame = {0.4, 0, 2560.4, 1440};
    model.setDisplays(displays);
    scheduler.runPending();
    // The same window object is kept, not recreated.
    EXPECT_EQ(tallies.window("middle"), middle);
    EXPECT_EQ(middle->geometry(), tallyFrame({0, 0, 2560, 1440}));
}

TEST_F(EdgeTallyControllerTest, AHeldBackDisplayShowsNoTallyAndStopClosesEverything) {
    StageSnapshot solo = model.snapshot();
    // Index 1 is the middle display, now held back.
    solo.tiles[1].role = TileRole::held;
    model.setSnapshot(solo);
    scheduler.runPending();
    EXPECT_EQ(visibleTallies(), (std::vector<std::string>{"left"}));

    setAir(AirState::panic);
    // Stopped while the panic refresh is still pending.
    tallies.stop();
    scheduler.runPending();  // the refresh posted before the stop finds nothing to do
    EXPECT_EQ(tallies.windowCount(), 0u);
    EXPECT_TRUE(tallies.shown().empty());
}

TEST_F(EdgeTallyControllerTest, AnnouncesWhatChangedWhenAsked) {
    std::vector<std::string> announced;
    tallies.setAnnouncer([&](const std::string& message) { announced.push_back(message); });
    setAir(AirState::panic);
    // Checked before any runPending, so the announcer is expected to be called as the air state
    // changes, not on the deferred refresh.
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_NE(announced[0].find("Panic"), std::string::npos);
}

}  // namespace
}  // namespace zoriva
