// The probe and the observing service against a real X server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "zoriva/foundation/LogRecorder.hpp"
#include "zoriva/foundation/ManualScheduler.hpp"
#include "zoriva/topology/DisplayProbe.hpp"
#include "zoriva/topology/RandrNotifications.hpp"
#include "zoriva/topology/ScreenFacts.hpp"
#include "zoriva/topology/TopologyService.hpp"
#include "zoriva/x11/EventRouter.hpp"
#include "zoriva/x11/testing/HeadlessDesk.hpp"
#include "zoriva/x11/testing/TestEdid.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using x11::testing::DeskOptions;
using x11::testing::HeadlessDesk;
using x11::testing::makeEdid;

// Serial 77 is 0x4D, which appears as 0000004D in the identity; DEL packs to vendor 0x10AC.
const std::vector<std::uint8_t> studio = makeEdid({.manufacturer = "DEL", .product = 0xA0B1, .serial = 77, .name = "Studio"});
// With no serial, this identity ends in 00000000 and needs a connector suffix; GSM packs to 0x1E6D
// (G=7, S=19, M=13).
const std::vector<std::uint8_t> office = makeEdid({.manufacturer = "GSM", .product = 0x5B09, .name = "Office"});

class RandrProbeTest : public ::testing::Test {
protected:
    // Two monitors side by side: a 1920×1080 primary at the origin and a 1280×1024 monitor at x =
    // 1920 running at 75 Hz.
    explicit RandrProbeTest(DeskOptions options = {.monitors = {{.width = 1920, .height = 1080, .primary = true},
                                                                {.x = 1920, .width = 1280, .height = 1024, .refreshHz = 75}}})
        : desk(std::move(options)) {}

    // Stops the test when the connection to the headless desk could not be opened, printing the
    // reason.
    void SetUp() override { ASSERT_TRUE(connection) << X11ConnectionError(); }

    // Opens a second connection only to fetch the error text for the message above.
    std::string X11ConnectionError() { return x11::X11Connection::open(desk.display()).error; }

    std::vector<DisplayDescriptor> read() { return probe.readDisplays({}); }

    // Every event the desk's last change sent us is in, and handled.
    void deliver() {
        // The sync round trip makes sure every event the server produced for the last desk change
        // has arrived. Dispatching hands those events to their handlers, and runPending runs the
        // work the handlers queued; the debounce is left to scheduler.advance.
        ASSERT_FALSE(connection->sync());
        router.dispatchPending();
        scheduler.runPending();
    }

    // Members are built in declaration order. The desk must exist before a connection to its
    // display is opened, and probe and router take the connection by reference, so they come after
    // it.
    HeadlessDesk desk;
    std::unique_ptr<x11::X11Connection> connection = x11::X11Connection::open(desk.display()).connection;
    DisplayProbe probe{*connection};
    ManualScheduler scheduler{10};
    x11::EventRouter router{*connection};
};

TEST_F(RandrProbeTest, TwoMonitorsSideBySideReadWithFramesSizesRefreshPrimaryAndIdentity) {
    desk.setEdid(0, studio);
    desk.setEdid(1, office);
    const auto displays = read();
    ASSERT_EQ(displays.size(), 2u);
    // Studio has a serial, so its id is the bare EDID identity; scale is 1 because the frame in
    // points equals the pixel size.
    EXPECT_EQ(displays[0], (DisplayDescriptor{.id = DisplayID("edid-10AC-A0B1-0000004D"), .cgDisplayID = desk.output(0),
                                              .name = "Studio", .frame = {0, 0, 1920, 1080}, .pixelSize = {1920, 1080},
                                              .scale = 1, .refreshHz = 60, .isMain = true}));
    // Office's zero serial gets the connector suffix even though no other monitor shares its
    // identity.
    EXPECT_EQ(displays[1].id, DisplayID("edid-1E6D-5B09-00000000@DUMMY1"));
    EXPECT_EQ(displays[1].name, "Office");
    EXPECT_EQ(displays[1].frame, (Rect{1920, 0, 1280, 1024}));
    EXPECT_EQ(displays[1].pixelSize, (PixelSize{1280, 1024}));
    EXPECT_NEAR(displays[1].refreshHz, 75, 1e-6);
    EXPECT_FALSE(displays[1].isMain);
    EXPECT_FALSE(displays[1].isBuiltin);
    // lastSeen holds what the last read found, keyed by output, while current is read through the
    // connection. Both agree on name and rate.
    EXPECT_EQ(ScreenFacts::lastSeen().at(desk.output(1)), (ScreenFact{"Office", 75}));
    EXPECT_EQ(ScreenFacts::current(*connection).at(desk.output(0)), (ScreenFact{"Studio", 60}));
}

TEST_F(RandrProbeTest, MonitorsWithoutEdidAreNamedAndKnownByTheirConnector) {
    const auto displays = read();
    ASSERT_EQ(displays.size(), 2u);
    // Without EDID every identity field is zero, so both monitors share one base identity and only
    // the connector sets them apart. The name falls back to the connector too.
    EXPECT_EQ(displays[0].id, DisplayID("edid-0000-0000-00000000@DUMMY0"));
    EXPECT_EQ(displays[1].id, DisplayID("edid-0000-0000-00000000@DUMMY1"));
    EXPECT_EQ(displays[0].name, "DUMMY0");
    EXPECT_EQ(displays[1].name, "DUMMY1");
}

TEST_F(RandrProbeTest, IdenticalEdidsAreKnownByTheirConnectorsEvenWhenATwinLeaves) {
    desk.setEdid(0, studio);
    desk.setEdid(1, studio);
    auto displays = read();
    ASSERT_EQ(displays.size(), 2u);
    // Two matching EDIDs still collide even though they carry a serial, so both monitors take
    // their connector.
    EXPECT_EQ(displays[0].id, DisplayID("edid-10AC-A0B1-0000004D@DUMMY0"));
    EXPECT_EQ(displays[1].id, DisplayID("edid-10AC-A0B1-0000004D@DUMMY1"));
    // Without its twin, a monitor with a serial number is known by its EDID alone.
    desk.unplug(0);
    displays = read();
    ASSERT_EQ(displays.size(), 1u);
    // Once its twin is gone, the remaining monitor's id changes from the suffixed form back to the
    // bare EDID form.
    EXPECT_EQ(displays[0].id, DisplayID("edid-10AC-A0B1-0000004D"));
}

TEST_F(RandrProbeTest, AMirroredPairFoldsIntoOne) {
    desk.setEdid(0, studio);
    desk.mirror(1, 0);
    const auto displays = read();
    ASSERT_EQ(displays.size(), 1u);
    // Output 1 mirrors output 0, and the pair is reported once under the studio identity, still
    // main.
    EXPECT_EQ(displays[0].id, DisplayID("edid-10AC-A0B1-0000004D"));
    EXPECT_TRUE(displays[0].isMain);
}

TEST_F(RandrProbeTest, RotationGivesAPortraitPixelSize) {
    desk.rotate(1);
    const auto displays = read();
    ASSERT_EQ(displays.size(), 2u);
    // Only the rotated monitor's frame and pixel size turn portrait; its origin stays at x = 1920.
    EXPECT_EQ(displays[1].frame, (Rect{1920, 0, 1024, 1280}));
    EXPECT_EQ(displays[1].pixelSize, (PixelSize{1024, 1280}));
}

TEST_F(RandrProbeTest, AHostileEdidGivesZerosAndOneLoggedRefusal) {
    // The EDIDs are set out of order, yet the refusals are logged in output order, DUMMY0 first.
    // Each refused EDID gives zero identity fields rather than dropping the display.
    desk.setEdid(1, std::vector<std::uint8_t>(64 * 1024, 0xAB));
    desk.setEdid(0, std::vector<std::uint8_t>{0x00, 0xFF, 0xFF});
    const LogRecorder log;
    const auto displays = read();
    ASSERT_EQ(displays.size(), 2u);
    EXPECT_EQ(displays[1].id, DisplayID("edid-0000-0000-00000000@DUMMY1"));
    EXPECT_THAT(log.lines(), ElementsAre(LogLine{"topology", LogLevel::error, "EDID of DUMMY0 refused: shorter than one 128-byte block"},
                                         LogLine{"topology", LogLevel::error, "EDID of DUMMY1 refused: longer than 256 blocks"}));
}

TEST_F(RandrProbeTest, UnpluggingAndRepluggingKeepsTheIdentity) {
    desk.setEdid(1, office);
    const DisplayDescriptor before = read()[1];
    desk.unplug(1);
    EXPECT_EQ(read().size(), 1u);
    desk.plug(1, {.x = 1920, .width = 1280, .height = 1024, .refreshHz = 75});
    const auto after = read();
    ASSERT_EQ(after.size(), 2u);
    // Replugging the same EDID on the same output gives back the whole descriptor, including id,
    // output number and frame.
    EXPECT_EQ(after[1], before);
}

TEST_F(RandrProbeTest, AThirdMonitorReachesOnChangeOnceAfterTheDebounce) {
    RandrNotifications notifications(*connection, router, scheduler);
    const auto service = TopologyService::make(scheduler, notifications,
                                               [this](const std::set<std::uint32_t>& ids) { return probe.readDisplays(ids); });
    std::vector<std::vector<DisplayDescriptor>> published;
    service->setOnChange([&](const std::vector<DisplayDescriptor>& list) { published.push_back(list); });
    service->start();
    // start reads once before returning, so the two monitors are known right away.
    ASSERT_EQ(service->displays().size(), 2u);

    // Placed just right of the 1280-wide second monitor: 1920 + 1280 = 3200.
    desk.plug(2, {.x = 3200, .width = 800, .height = 600});
    deliver();
    // One millisecond short of the debounce nothing is published. The last millisecond publishes
    // exactly once, and five more seconds bring no repeat.
    scheduler.advance(TopologyService::debounce - 0.001);
    EXPECT_THAT(published, IsEmpty());
    scheduler.advance(0.001);
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].size(), 3u);
    EXPECT_EQ(published[0][2].frame, (Rect{3200, 0, 800, 600}));
    scheduler.advance(5);
    EXPECT_EQ(published.size(), 1u);

    // An EDID appearing on an output is a change too.
    desk.setEdid(2, studio);
    // The EDID change alone, with no change in geometry, triggers a second publication after the
    // debounce.
    deliver();
    scheduler.advance(TopologyService::debounce);
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published[1][2].name, "Studio");

    // After stop the service publishes nothing more, even for an unplug followed by a long wait.
    service->stop();
    desk.unplug(2);
    deliver();
    scheduler.advance(5);
    EXPECT_EQ(published.size(), 2u);
}

TEST_F(RandrProbeTest, AClientMadeMonitorSchedulesOneRefresh) {
    RandrNotifications notifications(*connection, router, scheduler);
    int reads = 0;
    const auto service = TopologyService::make(scheduler, notifications, [&](const std::set<std::uint32_t>& ids) {
        ++reads;
        return probe.readDisplays(ids);
    });
    service->start();
    const int afterStart = reads;
    // A client-made monitor raises only the root's ConfigureNotify.
    const std::string command = "xrandr -display " + desk.display() + " --setmonitor ZORIVA-TEST 640/169x480/127+3200+0 none";
    // xrandr's --setmonitor defines a 640×480 monitor at +3200+0 with no output; the numbers after
    // the slashes are millimetres. The test needs xrandr on the PATH and a zero exit status.
    ASSERT_EQ(std::system(command.c_str()), 0);
    desk.sync();
    deliver();
    scheduler.advance(TopologyService::debounce);
    // Exactly one read beyond the one start made shows that the root's ConfigureNotify schedules a
    // single debounced refresh.
    EXPECT_EQ(reads, afterStart + 1);
}

}  // namespace
}  // namespace zoriva
