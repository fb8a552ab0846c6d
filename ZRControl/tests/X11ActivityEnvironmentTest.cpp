// The activity monitor over the real X11 environment on a headless desk of two
// monitors side by side, driven by XTest input. Virtual time moves only when
// the test moves it; X events and raw input run on the test's loop.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "zoriva/control/ActivityMonitor.hpp"
#include "zoriva/control/X11ActivityEnvironment.hpp"
#include "zoriva/control/X11Desktop.hpp"
#include "zoriva/x11/testing/HeadlessDesk.hpp"
#include "zoriva/x11/testing/X11TestLoop.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;
using x11::testing::HeadlessDesk;
using x11::testing::X11TestLoop;
using x11::testing::connect;

constexpr std::uint8_t keyA = 38;  // evdev key code of the A position

DisplayDescriptor display(const char* id, Rect frame) {
    DisplayDescriptor made;
    made.id = DisplayID(id);
    made.frame = frame;
    made.isMain = frame.x == 0;
    return made;
}

const DisplayDescriptor first = display("d1", {0, 0, 1280, 1024});
const DisplayDescriptor second = display("d2", {1280, 0, 1280, 1024});

class X11ActivityTest : public ::testing::Test {
protected:
    explicit X11ActivityTest(bool windowManager = false)
        : desk({.monitors = {{.width = 1280, .height = 1024, .primary = true},
                             {.x = 1280, .width = 1280, .height = 1024}},
                .windowManager = windowManager}) {
        monitor.onSignal = [this](const ActivitySignal& signal) { signals.push_back(signal); };
    }

    template <class Signal>
    std::vector<Signal> received() const {
        std::vector<Signal> found;
        for (const auto& signal : signals) {
            if (const auto* typed = std::get_if<Signal>(&signal))
                found.push_back(*typed);
        }
        return found;
    }

    template <class Signal>
    bool receive(const Signal& wanted) {
        return loop.until([&] {
            return std::find(signals.begin(), signals.end(), ActivitySignal(wanted)) !=
                   signals.end();
        });
    }

    HeadlessDesk desk;
    std::unique_ptr<x11::X11Connection> connection = connect(desk.display());
    x11::EventRouter router{*connection};
    ManualScheduler scheduler;
    X11TestLoop loop{*connection, router, scheduler};
    HotkeyPressLog pressLog;
    X11ActivityEnvironment environment{*connection, router, scheduler};
    ActivityMonitor monitor{environment, pressLog};
    std::vector<ActivitySignal> signals;
};

TEST_F(X11ActivityTest, AClickOnTheSecondMonitorIsAClickThereAtThePointer) {
    monitor.start({first, second});
    desk.movePointer(1500, 300);
    ASSERT_TRUE(receive(activity::Cursor{second.id, {1500, 300}}));
    desk.click(1);
    ASSERT_TRUE(receive(activity::Click{second.id}));
    // The click is told at the press; the release comes through on its own.
    ASSERT_TRUE(receive(activity::MouseButton{false}));
    EXPECT_THAT(received<activity::MouseButton>(),
                ElementsAre(activity::MouseButton{true}, activity::MouseButton{false}));
}

TEST_F(X11ActivityTest, TheWheelScrollsOnTheDisplayUnderThePointer) {
    monitor.start({first, second});
    desk.movePointer(200, 200);
    desk.click(4);
    ASSERT_TRUE(receive(activity::Scroll{first.id}));
    EXPECT_THAT(received<activity::Click>(), ::testing::IsEmpty()) << "a wheel step is no click";
    EXPECT_THAT(received<activity::MouseButton>(), ::testing::IsEmpty());
}

TEST_F(X11ActivityTest, AFastMoveIsThrottledAndItsLastPositionStillArrives) {
    monitor.start({first, second});
    desk.movePointer(100, 100);
    ASSERT_TRUE(receive(activity::Cursor{first.id, {100, 100}}));
    for (int x = 110; x <= 1600; x += 10)
        desk.movePointer(x, 400);
    // Raw events arrive in order: once the key is in, so are the moves.
    desk.tapKey(keyA);
    ASSERT_TRUE(loop.until([&] { return environment.secondsSinceLastKeyDown() == 0; }));
    EXPECT_EQ(received<activity::Cursor>().size(), 1u) << "no time has passed: every move waits";
    scheduler.advance(ActivityReducer::Tuning{}.cursorInterval + 0.001);
    EXPECT_THAT(received<activity::Cursor>(),
                ElementsAre(activity::Cursor{first.id, {100, 100}},
                            activity::Cursor{second.id, {1600, 400}}));
}

TEST_F(X11ActivityTest, RawInputStopsWhenTheMonitorStops) {
    monitor.start({first, second});
    desk.movePointer(300, 300);
    ASSERT_TRUE(receive(activity::Cursor{first.id, {300, 300}}));
    monitor.stop();
    signals.clear();
    desk.movePointer(1500, 300);
    desk.click(1);
    desk.click(4);
    desk.tapKey(keyA);
    loop.settle();
    scheduler.advance(1);
    EXPECT_THAT(signals, ::testing::IsEmpty());
    EXPECT_TRUE(std::isinf(environment.secondsSinceLastKeyDown()));
}

TEST_F(X11ActivityTest, WithoutAWindowManagerThereIsNoFrontWindowAndNoTyping) {
    monitor.start({first, second});
    desk.openWindow(
        {.x = 1400, .y = 100, .width = 400, .height = 300, .wmClass = "xterm", .pid = 4242});
    desk.tapKey(keyA);
    ASSERT_TRUE(loop.until([&] { return environment.secondsSinceLastKeyDown() == 0; }));
    scheduler.advance(1);
    EXPECT_THAT(received<activity::Key>(), ::testing::IsEmpty());
    for (const auto& front : received<activity::FrontWindow>())
        EXPECT_EQ(front.display, std::nullopt);
    EXPECT_EQ(X11Desktop(*connection).frontWindowFrame(), std::nullopt);
}

// The desk runs openbox, which reparents windows into frames and keeps
// _NET_ACTIVE_WINDOW.
class X11FrontWindowTest : public X11ActivityTest {
protected:
    X11FrontWindowTest() : X11ActivityTest(true) {}

    // Asks the window manager to activate the window, as a pager would.
    void activate(xcb_window_t window) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom("_NET_ACTIVE_WINDOW");
        message.data.data32[0] = 2;
        xcb_send_event(desk.connection(), false, desk.root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        desk.sync();
    }

    // The frame openbox put the window in, read from the frame window itself:
    // the root's child that holds it, with its border.
    Rect frameOf(xcb_window_t window) {
        xcb_connection_t* c = desk.connection();
        for (;;) {
            const x11::Owned<xcb_query_tree_reply_t> tree(
                xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
            if (!tree || tree->parent == desk.root())
                break;
            window = tree->parent;
        }
        const x11::Owned<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
        const double border = geometry->border_width;
        return {double(geometry->x), double(geometry->y), geometry->width + 2 * border,
                geometry->height + 2 * border};
    }

    // A managed window whose frame openbox has placed on `display`.
    xcb_window_t openOn(const DisplayDescriptor& display, const char* windowClass,
                        std::uint32_t pid) {
        const auto x = std::int32_t(display.frame.x) + 100;
        const auto window = desk.openWindow(
            {.x = x, .y = 100, .width = 500, .height = 350, .wmClass = windowClass, .pid = pid});
        desk.moveWindow(window, x, 100, 500, 350);
        const DeskMap map({first, second});
        const bool placed = loop.until([&] {
            const auto holder = map.display(frameOf(window));
            return holder && holder->id == display.id;
        });
        if (!placed)
            throw std::runtime_error("openbox did not place the window");
        return window;
    }

    xcb_atom_t atom(const char* name) {
        xcb_connection_t* c = desk.connection();
        const x11::Owned<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, false, std::strlen(name), name), nullptr));
        return reply->atom;
    }
};

TEST_F(X11FrontWindowTest, ActivatingAWindowOnTheFirstMonitorReportsItsRealFrame) {
    const auto onSecond = openOn(second, "xterm", 4242);
    const auto onFirst = openOn(first, "gedit", 4343);
    monitor.start({first, second});
    activate(onSecond);
    ASSERT_TRUE(loop.until([&] {
        return !received<activity::FrontWindow>().empty() &&
               received<activity::FrontWindow>().back().display == second.id;
    }));
    activate(onFirst);
    ASSERT_TRUE(
        loop.until([&] { return received<activity::FrontWindow>().back().display == first.id; }));
    const Rect frame = frameOf(onFirst);
    EXPECT_EQ(received<activity::FrontWindow>().back(), (activity::FrontWindow{first.id, frame}));
    EXPECT_GT(frame.height, 350) << "the frame includes openbox's title bar";
    EXPECT_EQ(first.frame.intersection(frame), frame);
    EXPECT_EQ(X11Desktop(*connection).frontWindowFrame(), frame);
}

TEST_F(X11FrontWindowTest, TypingIsReportedOnTheFrontWindowsDisplay) {
    const auto window = openOn(second, "xterm", 4242);
    monitor.start({first, second});
    activate(window);
    ASSERT_TRUE(loop.until(
        [&] { return monitor.reducer().front && monitor.reducer().front->display == second.id; }));
    desk.movePointer(50, 50);  // the pointer on the other display does not matter
    desk.tapKey(keyA);
    ASSERT_TRUE(loop.until([&] { return environment.secondsSinceLastKeyDown() == 0; }));
    scheduler.advance(X11ActivityEnvironment::tickInterval);
    EXPECT_THAT(received<activity::Key>(), ElementsAre(activity::Key{second.id}));
}

TEST_F(X11FrontWindowTest, AZorivaWindowInFrontGivesNoFrontWindow) {
    const auto other = openOn(second, "xterm", 4242);
    const auto ours = openOn(first, "zoriva", 1);
    monitor.start({first, second});
    activate(other);
    ASSERT_TRUE(loop.until(
        [&] { return monitor.reducer().front && monitor.reducer().front->display == second.id; }));
    const auto before = received<activity::FrontWindow>();
    activate(ours);
    ASSERT_TRUE(loop.until([&] { return monitor.reducer().ownProcessIsFront; }));
    scheduler.advance(1);
    EXPECT_EQ(received<activity::FrontWindow>(), before);
    EXPECT_EQ(monitor.reducer().front->display, second.id) << "the last front window stays";
}

}  // namespace
}  // namespace zoriva
