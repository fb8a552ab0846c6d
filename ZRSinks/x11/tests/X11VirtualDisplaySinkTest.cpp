// The virtual display sink on a real X server with the real display host on
// RandR, checked the way a meeting application sees it: the monitor list
// (GetMonitors) and the root's pixels over the monitor (ShmGetImage).
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>

#include "zoriva/foundation/LogRecorder.hpp"
#include "zoriva/sinks/VirtualDisplaySink.hpp"
#include "zoriva/sinks/X11VirtualDisplayDesk.hpp"
#include "zoriva/x11/XReply.hpp"
#include "zoriva/x11/testing/HeadlessDesk.hpp"
#include "zoriva/x11/testing/MeetingClient.hpp"
#include "zoriva/x11/testing/X11TestLoop.hpp"
#include "zoriva/x11/testing/ProcessCensus.hpp"

namespace zoriva {
namespace {

using namespace std::chrono_literals;
using x11::testing::RealTimeScheduler;
using x11::testing::X11TestLoop;
using x11::testing::connect;
using x11::testing::DeskMonitor;
using x11::testing::DeskOptions;
using x11::testing::HeadlessDesk;
using x11::testing::MeetingClient;
using x11::testing::SharedScreen;

// Every start in this file asks for this size, and the tests expect the monitor it gives to be
// 1280 x 720, the size passed to DisplayParking::plan below.
const PixelSize canvas = PixelSize::p720;
// The name the host's monitor is listed under. Tests look the monitor up by it through the meeting
// client, and the loss test interns it as an atom to delete that monitor by name.
const std::string ourName = "ZORIVA-5A52-5631-050002D0";

// Two monitors side by side, the left one primary; the screen is 3200 x 1080.
DeskOptions twoMonitors() {
    return {.monitors = {{.width = 1920, .height = 1080, .primary = true}, {.x = 1920, .width = 1280, .height = 1024}}};
}

// Matches by substring, not by whole line, so "Virtual display interrupted: " counts an
// interruption of any kind.
std::int64_t countLines(const LogRecorder& log, const std::string& text) {
    const auto lines = log.lines();
    return std::count_if(lines.begin(), lines.end(),
                         [&](const LogLine& line) { return line.text.find(text) != std::string::npos; });
}

// QueryTree lists the root's children from bottom to top of the stack, so back() is the topmost
// window. A failed reply gives an empty list, which the callers' checks then catch.
std::vector<xcb_window_t> rootChildren(const HeadlessDesk& desk) {
    xcb_connection_t* c = desk.connection();
    const auto tree = x11::reply(c, "QueryTree", xcb_query_tree(c, desk.root()), xcb_query_tree_reply);
    if (!tree) return {};
    const xcb_window_t* first = xcb_query_tree_children(tree.get());
    return {first, first + xcb_query_tree_children_length(tree.get())};
}

// Compared before and after a run to show the screen grew and shrank back. Both fields stay zero
// when GetGeometry fails.
struct ScreenSize {
    int width = 0;
    int height = 0;
    bool operator==(const ScreenSize&) const = default;
};

// The root window's geometry is the size of the whole screen, which the host grows when it adds
// its monitor past the real ones.
ScreenSize screenSize(const HeadlessDesk& desk) {
    xcb_connection_t* c = desk.connection();
    const auto geometry = x11::reply(c, "GetGeometry", xcb_get_geometry(c, desk.root()), xcb_get_geometry_reply);
    return geometry ? ScreenSize{geometry->width, geometry->height} : ScreenSize{};
}

// Empty whenever no monitor with our name is listed, so negating it checks that the display is
// gone.
std::optional<SharedScreen> ours(MeetingClient& client) { return client.screen(ourName); }

// Members are built in declaration order, so the desk exists before the connection to its display,
// and the router and scheduler exist before the loop and the sink that use them. The desk gets no
// OpenGL context, so these tests check only monitors, covers and windows, not pictures.
class X11VirtualDisplaySinkTest : public ::testing::Test {
protected:
    // The body runs after every member is built, but no host exists until start(), so DISPLAY is
    // set in time. Every interruption the sink reports is collected for the tests to compare.
    explicit X11VirtualDisplaySinkTest(DeskOptions options = twoMonitors()) : desk(std::move(options)) {
        // The host is started with this process's environment.
        setenv("DISPLAY", desk.display().c_str(), 1);
        sink.onInterruption = [this](VirtualDisplayInterruption why) { interruptions.push_back(why); };
    }

    // Waits on the loop with its default timeout until the cover is up, not only until the host
    // has answered.
    void startCovered() {
        sink.start(canvas);
        ASSERT_TRUE(loop.until([&] { return sink.isCovered(); })) << "never covered";
    }

    HeadlessDesk desk;
    std::unique_ptr<x11::X11Connection> connection = connect(desk.display());
    x11::EventRouter router{*connection};
    RealTimeScheduler scheduler;
    X11TestLoop loop{*connection, router, scheduler};
    VirtualDisplaySink sink{"Zoriva", scheduler,
                            std::make_unique<X11VirtualDisplayDesk>(*connection, router, nullptr),
                            VirtualDisplayHostCommand{ZORIVA_RANDR_HOST, {}}};
    MeetingClient client{desk.display()};
    std::vector<VirtualDisplayInterruption> interruptions;
    LogRecorder log;
};

// The plan is worked out here from the same two monitors, apart from the sink, so the test checks
// where the display lands against an independent answer.
TEST_F(X11VirtualDisplaySinkTest, TheMonitorAppearsWithinASecondWhereThePlanParksItAndIsCovered) {
    const auto plan = DisplayParking::plan({1280, 720}, {{desk.output(0), {0, 0, 1920, 1080}, true},
                                                         {desk.output(1), {1920, 0, 1280, 1024}, false}},
                                     DisplayParking::Reach::fromOrigin);
    ASSERT_TRUE(plan);
    // Timed until starting ends, not until the cover is up, so the one-second limit covers the
    // host and its monitor only.
    const auto began = std::chrono::steady_clock::now();
    sink.start(canvas);
    ASSERT_TRUE(loop.until([&] { return !sink.isStarting(); }));
    const auto started = std::chrono::steady_clock::now() - began;

    EXPECT_LT(started, 1s);
    const auto screen = ours(client);
    ASSERT_TRUE(screen);
    EXPECT_EQ(*screen, (SharedScreen{ourName, std::int32_t(plan->spot.origin.x), std::int32_t(plan->spot.origin.y),
                                     1280, 720, false, 0}));
    // The sink's own report must agree with the plan: parked on a corner and framed at the plan's
    // origin in 1280 x 720.
    ASSERT_TRUE(sink.lastStart());
    EXPECT_TRUE(sink.lastStart()->isParkedOnCorner);
    EXPECT_EQ(sink.lastStart()->frame, (Rect{plan->spot.origin.x, plan->spot.origin.y, 1280, 720}));
    // Exactly one "started in" line, naming this display's ID.
    EXPECT_EQ(countLines(log, "Virtual display " + std::to_string(sink.lastStart()->displayID) + " started in"), 1);

    ASSERT_TRUE(loop.until([&] { return sink.isCovered(); }));
    // The topmost root child must sit exactly on the display's frame: the cover is on top and
    // covers the monitor, no more and no less.
    const auto stack = rootChildren(desk);
    ASSERT_FALSE(stack.empty());
    xcb_connection_t* c = desk.connection();
    const auto top = x11::reply(c, "GetGeometry", xcb_get_geometry(c, stack.back()), xcb_get_geometry_reply);
    ASSERT_TRUE(top);
    EXPECT_EQ((Rect{double(top->x), double(top->y), double(top->width), double(top->height)}), *sink.displayFrame());
    EXPECT_EQ(countLines(log, "Virtual display covered"), 1);
    EXPECT_TRUE(sink.strayWindows().empty());  // the cover is ours
}

// Stop returns at once; the host takes its monitor down on its way out.
TEST_F(X11VirtualDisplaySinkTest, StopTakesTheMonitorTheCoverAndTheScreensGrowthAway) {
    // Snapshots of screen size, root windows and child processes, taken before start so stop can
    // be checked against them.
    const ScreenSize before = screenSize(desk);
    const auto windows = rootChildren(desk);
    const auto children = x11::testing::childProcessIDs();
    startCovered();
    EXPECT_NE(screenSize(desk), before);

    // Stop returns before the host has ended, so the cover is down at once but the host process is
    // awaited through the child list.
    sink.stop();
    EXPECT_FALSE(sink.isCovered());
    ASSERT_TRUE(loop.until([&] { return x11::testing::childProcessIDs() == children; })) << "the host never ended";
    // Lets the last server changes from the host's exit arrive before the monitor list, size and
    // windows are compared.
    loop.settle();
    EXPECT_FALSE(ours(client));
    EXPECT_EQ(screenSize(desk), before);
    EXPECT_EQ(rootChildren(desk), windows);
    EXPECT_TRUE(interruptions.empty());
}

// A meeting client sharing the display sees it go before the cover does, so
// what lies behind the cover is never on a display it can read. Monitors
// leave with a ConfigureNotify of the root, windows with a DestroyNotify.
TEST_F(X11VirtualDisplaySinkTest, TheMonitorLeavesBeforeItsCover) {
    // The extra settle makes sure the cover is the topmost root child before it is taken as the
    // window to watch.
    startCovered();
    loop.settle();
    const xcb_window_t cover = rootChildren(desk).back();
    // A separate connection sees the root's own ConfigureNotify through STRUCTURE_NOTIFY and its
    // children's DestroyNotify through SUBSTRUCTURE_NOTIFY. The sync makes the selection take
    // effect before stop.
    const auto watcher = connect(desk.display());
    ASSERT_FALSE(watcher->selectRootEvents(XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY));
    (void)watcher->sync();
    sink.stop();
    loop.settle();
    std::vector<std::string> seen;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // xcb_wait_for_event blocks, so the deadline is only checked between events. The loop ends as
    // soon as the cover's destruction is seen.
    while (std::chrono::steady_clock::now() < deadline &&
           std::find(seen.begin(), seen.end(), "cover destroyed") == seen.end()) {
        const x11::Owned<xcb_generic_event_t> event{xcb_wait_for_event(watcher->xcb())};
        if (!event) break;
        // Clearing the top bit folds events sent through SendEvent into their plain type.
        const std::uint8_t type = event->response_type & 0x7F;
        if (type == XCB_CONFIGURE_NOTIFY &&
            reinterpret_cast<const xcb_configure_notify_event_t*>(event.get())->window == desk.root()) {
            seen.push_back("root configured");
        } else if (type == XCB_DESTROY_NOTIFY &&
                   reinterpret_cast<const xcb_destroy_notify_event_t*>(event.get())->window == cover) {
            seen.push_back("cover destroyed");
        }
    }
    ASSERT_THAT(seen, ::testing::Contains("cover destroyed"));
    // The first event recorded must be the root's reconfiguration, meaning the monitor was
    // withdrawn before the cover was destroyed.
    EXPECT_EQ(seen.front(), "root configured") << "the cover went while the monitor was still listed";
    ASSERT_TRUE(loop.until([&] { return !ours(client); }));
}

TEST_F(X11VirtualDisplaySinkTest, TheCoverRisesAboveAWindowRaisedOverIt) {
    startCovered();
    const Rect frame = *sink.displayFrame();
    // An override-redirect window at the frame's origin, which the window manager does not place,
    // mapped on top of the stack.
    const xcb_window_t intruder = desk.openWindow({.x = std::int32_t(frame.x), .y = std::int32_t(frame.y),
                                                   .colour = 0xFF0000, .overrideRedirect = true});
    // The cover is back on top once the intruder is no longer the topmost child. The next check
    // shows the intruder is still in the stack, so it was the cover that rose rather than the
    // intruder that went away.
    ASSERT_TRUE(loop.until([&] { return rootChildren(desk).back() != intruder; }));
    const auto stack = rootChildren(desk);
    EXPECT_NE(std::find(stack.begin(), stack.end(), intruder), stack.end());
}

TEST_F(X11VirtualDisplaySinkTest, StrayWindowsAreOtherApplicationsWindowsCentredOnTheDisplay) {
    startCovered();
    const Rect frame = *sink.displayFrame();
    // Only this window is expected: it is managed, lies inside the frame and has a class and a
    // process ID. The second one lies at 100,100, and the third is override-redirect. The 200 x
    // 200 in the expectation is this window's size, since none is passed to openWindow.
    const xcb_window_t stray = desk.openWindow({.x = std::int32_t(frame.x) + 100, .y = std::int32_t(frame.y) + 100,
                                                .wmClass = "xterm", .pid = 4242});
    desk.openWindow({.x = 100, .y = 100, .wmClass = "xterm", .pid = 4243});
    desk.openWindow({.x = std::int32_t(frame.x), .y = std::int32_t(frame.y), .wmClass = "menu", .pid = 4244,
                     .overrideRedirect = true});
    EXPECT_EQ(sink.strayWindows(),
              (std::vector<StrayWindow>{{stray, "xterm", 4242, {frame.x + 100, frame.y + 100, 200, 200}}}));
}

TEST_F(X11VirtualDisplaySinkTest, AKilledHostEndsInHostExitedAndLeavesNothingBehind) {
    const ScreenSize before = screenSize(desk);
    const auto windows = rootChildren(desk);
    startCovered();
    // SIGKILL gives the host no chance to tidy up, so the monitor, cover and screen size must be
    // restored from this side.
    ASSERT_EQ(kill(sink.lastStart()->hostProcessID, SIGKILL), 0);
    ASSERT_TRUE(loop.until([&] { return !interruptions.empty(); }));
    EXPECT_EQ(interruptions, std::vector{VirtualDisplayInterruption::hostExited});
    EXPECT_FALSE(ours(client));
    EXPECT_EQ(countLines(log, "Virtual display interrupted: hostExited"), 1);
    EXPECT_FALSE(sink.isCovered());
    loop.settle();
    EXPECT_EQ(screenSize(desk), before);
    EXPECT_EQ(rootChildren(desk), windows);
    // A start after the interruption must work again on the same sink.
    sink.start(canvas);
    ASSERT_TRUE(loop.until([&] { return !sink.isStarting(); }));
    EXPECT_TRUE(ours(client));
}

// Each host is started the moment the last one is killed or stopped, so it
// may find the screen still grown by the last one; the screen still comes
// back to its size once the last host is gone.
TEST_F(X11VirtualDisplaySinkTest, HostsStartedAtOnceAfterTheLastOneEndedGiveTheScreenItsSizeBack) {
    constexpr int rounds = 12;
    const ScreenSize before = screenSize(desk);
    const auto children = x11::testing::childProcessIDs();
    // Even rounds kill the host and odd rounds stop it, so each start follows the other kind of
    // ending. Clearing the interruptions first lets the wait see this round's kill rather than an
    // older one.
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        startCovered();
        if (round % 2 == 0) {
            interruptions.clear();
            ASSERT_EQ(kill(sink.lastStart()->hostProcessID, SIGKILL), 0);
            ASSERT_TRUE(loop.until([&] { return !interruptions.empty(); }));
        } else {
            sink.stop();
        }
    }
    sink.stop();
    // Waits both for the scheduler's queued work and for the host processes to end before the
    // final size is read.
    ASSERT_TRUE(loop.until([&] { return scheduler.pendingCount() == 0 && x11::testing::childProcessIDs() == children; }));
    loop.settle();
    EXPECT_FALSE(ours(client));
    EXPECT_EQ(screenSize(desk), before) << "the screen is " << screenSize(desk).width << "x" << screenSize(desk).height
                                        << ", was " << before.width << "x" << before.height;
}

TEST_F(X11VirtualDisplaySinkTest, EachLossOfTheDisplayEndsInItsInterruptionAndLeavesNothing) {
    struct Case {
        const char* name;
        std::function<void(HeadlessDesk&, const Rect&)> change;
        VirtualDisplayInterruption expected;
    };
    // Each case loses the display in a different way and names the interruption it must end in.
    const Case cases[] = {
        {"a monitor plugged where it was parked",
         [](HeadlessDesk& d, const Rect& at) {
             // Monitor 2 is a third monitor, plugged over the parked frame so that it overlaps the
             // virtual display.
             d.plug(2, {.x = std::int32_t(at.x), .y = std::int32_t(at.y), .width = 1024, .height = 768});
         },
         VirtualDisplayInterruption::mirrored},
        {"deleted by another client",
         [](HeadlessDesk& d, const Rect&) {
             xcb_connection_t* c = d.connection();
             // With only_if_exists set to 0, InternAtom returns the atom for our name, creating it
             // if it does not exist yet. RandR names monitors by atom.
             const auto atom = x11::reply(c, "InternAtom", xcb_intern_atom(c, 0, std::uint16_t(ourName.size()), ourName.c_str()),
                                          xcb_intern_atom_reply);
             ASSERT_TRUE(atom);
             ASSERT_FALSE(x11::check(c, "RRDeleteMonitor", xcb_randr_delete_monitor_checked(c, d.root(), atom->atom)));
         },
         VirtualDisplayInterruption::displayRemoved},
    };
    const auto children = x11::testing::childProcessIDs();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        interruptions.clear();
        log.clear();
        const auto windows = rootChildren(desk);
        startCovered();
        c.change(desk, *sink.displayFrame());
        ASSERT_TRUE(loop.until([&] { return !interruptions.empty(); }));
        EXPECT_EQ(interruptions, std::vector{c.expected});
        EXPECT_EQ(countLines(log, "Virtual display interrupted: "), 1);
        ASSERT_TRUE(loop.until([&] { return x11::testing::childProcessIDs() == children; }));
        loop.settle();
        EXPECT_FALSE(ours(client));
        EXPECT_EQ(rootChildren(desk), windows);
        // Unplugging the added monitor brings back the two-monitor layout before the next case
        // starts.
        if (desk.monitor(2)) desk.unplug(2);
    }
}

TEST_F(X11VirtualDisplaySinkTest, MirroringTheRealMonitorsParksTheDisplayAgain) {
    startCovered();
    // Output 1 is moved onto output 0's area, so the layout changes without any monitor going
    // away. The plan is recomputed with both monitors at the origin.
    desk.mirror(1, 0);
    const auto plan = DisplayParking::plan({1280, 720}, {{desk.output(0), {0, 0, 1920, 1080}, true},
                                                         {desk.output(1), {0, 0, 1920, 1080}, false}},
                                     DisplayParking::Reach::fromOrigin);
    ASSERT_TRUE(plan);
    // Parked once the host's answer is in, and covered where it now is.
    ASSERT_TRUE(loop.until([&] {
        const auto screen = ours(client);
        return countLines(log, "Parked the virtual display again at") == 1 && screen &&
               screen->x == plan->spot.origin.x && screen->y == plan->spot.origin.y && sink.isCovered();
    }));
    EXPECT_TRUE(interruptions.empty());
    EXPECT_EQ(countLines(log, "Parked the virtual display again at"), 1);
}

// Repeated starts and stops leave the monitor list, the screen size, the
// window list, the descriptors and the children where they were. Also the
// start time a presenter waits for, from the sink's own report.
TEST_F(X11VirtualDisplaySinkTest, RepeatedStartsAndStopsLeaveEverythingWhereItWas) {
    // Each cycle only settles after stop without waiting for its host to end, so hosts may
    // overlap. The wait at the end catches them all.
    constexpr int cycles = 200;
    const auto children = x11::testing::childProcessIDs();
    // Ended hosts are reaped, and their connections let go, from the loop.
    const auto hostsGone = [&] { return scheduler.pendingCount() == 0 && x11::testing::childProcessIDs() == children; };
    // One cycle first: the first output to run sets up process-wide helpers
    // for good (the bus connection the idle lock is asked over).
    sink.start(canvas);
    ASSERT_TRUE(loop.until([&] { return sink.isCovered(); }));
    sink.stop();
    ASSERT_TRUE(loop.until(hostsGone));
    loop.settle();
    // The baselines are taken after the warm-up cycle, so helpers it sets up for good do not count
    // as leaks.
    const auto screens = client.screens();
    const ScreenSize size = screenSize(desk);
    const auto windows = rootChildren(desk);
    const std::size_t descriptors = x11::testing::openDescriptorCount();
    std::vector<double> startMilliseconds;

    for (int cycle = 0; cycle < cycles; ++cycle) {
        sink.start(canvas);
        ASSERT_TRUE(sink.isRunning()) << "cycle " << cycle;
        ASSERT_TRUE(loop.until([&] { return sink.isCovered(); })) << "cycle " << cycle;
        startMilliseconds.push_back(sink.lastStart()->totalMilliseconds);
        sink.stop();
        loop.settle();
    }
    ASSERT_TRUE(loop.until(hostsGone));
    loop.settle();

    EXPECT_EQ(client.screens(), screens);
    EXPECT_EQ(screenSize(desk), size);
    EXPECT_EQ(rootChildren(desk), windows);
    EXPECT_EQ(x11::testing::openDescriptorCount(), descriptors);
    EXPECT_EQ(x11::testing::childProcessIDs(), children);
    EXPECT_TRUE(interruptions.empty());
    // Keeps the first 20 start times. With an even count the median is the mean of the 10th and
    // 11th sorted values, indices 9 and 10.
    startMilliseconds.resize(20);
    std::sort(startMilliseconds.begin(), startMilliseconds.end());
    const double median = (startMilliseconds[9] + startMilliseconds[10]) / 2;
    RecordProperty("startTotalMillisecondsMedian", std::to_string(median));
    std::cout << "Virtual display start, totalMilliseconds, median of the first 20: " << median << " ms\n";
}

}  // namespace
}  // namespace zoriva
