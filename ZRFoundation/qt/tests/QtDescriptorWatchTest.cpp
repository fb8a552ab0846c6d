/*
 * Tests QtDescriptorWatch against a HeadlessDesk: the fixture builds a Qt application, the desk,
 * an X11 connection to its display and an EventRouter on that connection, and each test hands the
 * router's descriptor to a watch whose drain is dispatchPending. One test has the desk change a
 * root property and counts the notices that reach the router through the event loop; the other
 * destroys the desk and checks that the watch stops and the drain is no longer called.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>


#include "zoriva/foundation/QtDescriptorWatch.hpp"
#include "zoriva/foundation/RunEventLoopUntil.hpp"
#include "zoriva/x11/EventRouter.hpp"
#include "zoriva/x11/testing/HeadlessDesk.hpp"

namespace zoriva {
namespace {

using x11::testing::HeadlessDesk;

class QtDescriptorWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(connection);
        // Selecting property changes on the root makes each xcb_change_property below arrive as a
        // PropertyNotify on this connection.
        ASSERT_FALSE(connection->selectRootEvents(XCB_EVENT_MASK_PROPERTY_CHANGE));
    }

    int argc = 1;
    char name[8] = "test";
    char* argv[2] = {name, nullptr};
    // Members build in declaration order, the application first, then the desk, the connection to
    // its display and the router on that connection, and are destroyed in reverse.
    QCoreApplication application{argc, argv};
    std::unique_ptr<HeadlessDesk> desk = std::make_unique<HeadlessDesk>();
    std::unique_ptr<x11::X11Connection> connection = x11::X11Connection::open(desk->display()).connection;
    x11::EventRouter router{*connection};
};

TEST_F(QtDescriptorWatchTest, FeedsTheRouterFromTheEventLoop) {
    int notices = 0;
    const auto subscription = router.subscribe(XCB_PROPERTY_NOTIFY, [&](const xcb_generic_event_t&) { ++notices; });
    QtDescriptorWatch watch(router.fileDescriptor(), [&] { return router.dispatchPending(); });
    const std::uint32_t value = 1;
    xcb_change_property(desk->connection(), XCB_PROP_MODE_REPLACE, desk->root(), XCB_ATOM_CUT_BUFFER0,
                        XCB_ATOM_CARDINAL, 32, 1, &value);
    desk->sync();
    EXPECT_TRUE(testing::runEventLoopUntil([&] { return notices == 1; }));
    // Events queued by a reply wait leave the descriptor quiet; the drain before sleeping finds them.
    xcb_change_property(desk->connection(), XCB_PROP_MODE_REPLACE, desk->root(), XCB_ATOM_CUT_BUFFER0,
                        XCB_ATOM_CARDINAL, 32, 1, &value);
    desk->sync();
    // This is the reply wait: the round trip on the router's connection reads the second notice
    // off the socket before the loop runs.
    ASSERT_FALSE(connection->sync());
    EXPECT_TRUE(testing::runEventLoopUntil([&] { return notices == 2; }));
}

TEST_F(QtDescriptorWatchTest, StopsWatchingOnceTheConnectionBreaks) {
    int drains = 0;
    int broken = 0;
    router.setOnBroken([&] { ++broken; });
    QtDescriptorWatch watch(router.fileDescriptor(), [&] {
        ++drains;
        return router.dispatchPending();
    });
    // Destroying the desk breaks the connection; the drain then returns false, which disables the
    // notifier and drops the before-sleep hook.
    desk.reset();
    ASSERT_TRUE(testing::runEventLoopUntil([&] { return !watch.isWatching(); }));
    const int drainsWhenStopped = drains;
    bool settled = false;
    // The 50 ms single shot gives the loop room to show that no further drain runs after the watch
    // stopped and that onBroken fired exactly once.
    QTimer::singleShot(50, [&] { settled = true; });
    ASSERT_TRUE(testing::runEventLoopUntil([&] { return settled; }));
    EXPECT_EQ(drains, drainsWhenStopped);
    EXPECT_EQ(broken, 1);
}

}  // namespace
}  // namespace zoriva
