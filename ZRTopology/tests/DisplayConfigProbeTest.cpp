// The DisplayConfig probe and the observing service against a real headless
// GNOME session.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "zoriva/foundation/LogRecorder.hpp"
#include "zoriva/foundation/ManualScheduler.hpp"
#include "zoriva/topology/DisplayConfigNotifications.hpp"
#include "zoriva/topology/DisplayConfigProbe.hpp"
#include "zoriva/topology/TopologyService.hpp"
#include "zoriva/wayland/testing/WaylandDesk.hpp"

namespace zoriva {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using wayland::testing::WaylandDesk;

// Runs against a headless GNOME desk with two monitors, 1920×1080 at 60 Hz and 1280×1024 at 75 Hz.
// Members are built in declaration order, so argc and argv exist before the QCoreApplication that
// keeps referring to them, and the application exists before the desk and probe use the bus.
class DisplayConfigProbeTest : public ::testing::Test {
protected:
    // No virtual displays are marked.
    std::vector<DisplayDescriptor> read() { return probe.readDisplays({}); }

    int argc = 1;
    char name[9] = "topology";
    char* argv[1] = {name};
    QCoreApplication application{argc, argv};
    WaylandDesk desk{{.monitors = {{.width = 1920, .height = 1080}, {.width = 1280, .height = 1024, .refreshHz = 75}}}};
    DisplayConfigProbe probe{desk.bus()};
    ManualScheduler scheduler{10};
};

TEST_F(DisplayConfigProbeTest, MonitorsOfTheDeskReadWithIdentitiesFramesSizesRefreshAndPrimary) {
    const std::vector<DisplayDescriptor> displays = read();
    ASSERT_THAT(displays, SizeIs(2));
    // Mutter numbers its virtual monitors' serials from 0: the first one has
    // none and is known by its connector, the second names itself.
    EXPECT_EQ(displays[0].id.raw, "edid-0000-0000-00000000@Meta-0");
    EXPECT_EQ(displays[0].name, "MetaVendor");
    EXPECT_EQ(displays[0].frame, (Rect{0, 0, 1920, 1080}));
    EXPECT_EQ(displays[0].pixelSize, (PixelSize{1920, 1080}));
    EXPECT_NEAR(displays[0].refreshHz, 60, 0.01);
    EXPECT_TRUE(displays[0].isMain);
    EXPECT_EQ(displays[1].id.raw, "edid-0000-0000-00000001");
    EXPECT_EQ(displays[1].frame, (Rect{1920, 0, 1280, 1024}));
    EXPECT_NEAR(displays[1].refreshHz, 75, 0.01);
    EXPECT_FALSE(displays[1].isMain);
    EXPECT_NE(displays[0].cgDisplayID, displays[1].cgDisplayID);
}

// The desk's layout is in physical pixels: mutter places the turned monitor
// by its pixels, and its frame is its size in points.
TEST_F(DisplayConfigProbeTest, ScaleTurnAndPrimaryShowInTheDescriptors) {
    const auto before = read();
    // Meta-1 becomes primary at the origin. Meta-0 moves to x 1280, Meta-1's pixel width, at scale
    // 2 and a quarter turn.
    desk.arrange({{.connector = "Meta-1", .primary = true},
                  {.connector = "Meta-0", .x = 1280, .scale = 2, .transform = 1}});
    const std::vector<DisplayDescriptor> displays = read();
    ASSERT_THAT(displays, SizeIs(2));
    // Ids and display numbers follow the monitor, not its place in the list.
    EXPECT_EQ(displays[0].id, before[1].id);
    EXPECT_EQ(displays[0].frame, (Rect{0, 0, 1280, 1024}));
    EXPECT_TRUE(displays[0].isMain);
    EXPECT_EQ(displays[1].id, before[0].id);
    EXPECT_EQ(displays[1].cgDisplayID, before[0].cgDisplayID);
    // The turned mode is 1080×1920 pixels, and halved by scale 2 it is 540×960 points.
    EXPECT_EQ(displays[1].frame, (Rect{1280, 0, 540, 960}));
    EXPECT_EQ(displays[1].pixelSize, (PixelSize{1080, 1920}));
    EXPECT_EQ(displays[1].scale, 2);
}

// Mutter cannot plug a new monitor into a headless session; turning one off
// and on again through DisplayConfig is the change it allows at run time.
TEST_F(DisplayConfigProbeTest, AMonitorTurnedOffAndOnReachesOnChangeOnceAfterTheDebounce) {
    DisplayConfigNotifications notifications(desk.bus(), scheduler);
    // The service reads through the same probe and publishes each changed list into published.
    const auto service = TopologyService::make(scheduler, notifications,
                                               [this](const std::set<std::uint32_t>& ids) { return probe.readDisplays(ids); });
    std::vector<std::vector<DisplayDescriptor>> published;
    service->setOnChange([&](const std::vector<DisplayDescriptor>& list) { published.push_back(list); });
    service->start();
    const std::vector<DisplayDescriptor> both = service->displays();
    ASSERT_THAT(both, SizeIs(2));

    // Waits until a notice posts work to the scheduler, runs it to start the debounce timer, then
    // stops just short of the debounce.
    const auto settle = [&] {
        ASSERT_TRUE(WaylandDesk::processEventsUntil([&] { return scheduler.pendingCount() > 0; }, 10s));
        scheduler.runPending();
        scheduler.advance(TopologyService::debounce - 0.001);
    };
    // Only Meta-0 stays on. Nothing is published until the last 0.001 s passes, and then only
    // Meta-0's descriptor is published.
    desk.arrange({{.connector = "Meta-0", .primary = true}});
    settle();
    EXPECT_THAT(published, IsEmpty());
    scheduler.advance(0.001);
    ASSERT_THAT(published, SizeIs(1));
    EXPECT_THAT(published[0], ElementsAre(both[0]));

    // Turning Meta-1 back on publishes a list equal to the first reading.
    desk.arrange({{.connector = "Meta-0", .primary = true}, {.connector = "Meta-1", .x = 1920}});
    settle();
    scheduler.advance(0.001);
    ASSERT_THAT(published, SizeIs(2));
    EXPECT_EQ(published[1], both);

    // After stop, a change posts nothing within 500 ms, and advancing 5 s publishes nothing more.
    service->stop();
    desk.arrange({{.connector = "Meta-0", .primary = true}});
    EXPECT_FALSE(WaylandDesk::processEventsUntil([&] { return scheduler.pendingCount() > 0; }, 500ms));
    scheduler.advance(5);
    EXPECT_THAT(published, SizeIs(2));
}

TEST(DisplayConfigProbeRefusalTest, NoMutterOnTheBusGivesNoDisplaysAndOneLoggedRefusal) {
    // A socket path with no bus behind it, so the probe cannot reach mutter.
    const QDBusConnection nowhere = QDBusConnection::connectToBus("unix:path=/nonexistent/zoriva-bus", "nowhere");
    const LogRecorder log;
    // Yields an empty list and exactly one error line in the "topology" category.
    EXPECT_THAT(DisplayConfigProbe(nowhere).readDisplays({}), IsEmpty());
    const std::vector<LogLine> lines = log.lines();
    ASSERT_THAT(lines, SizeIs(1));
    EXPECT_EQ(lines[0].category, "topology");
    EXPECT_EQ(lines[0].level, LogLevel::error);
    EXPECT_THAT(lines[0].text, ::testing::StartsWith("Cannot read the displays from mutter: no session bus"));
    // Releases the named connection so the name "nowhere" can be reused.
    QDBusConnection::disconnectFromBus("nowhere");
}

}  // namespace
}  // namespace zoriva
