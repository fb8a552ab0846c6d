/*
 * Tests EventRouter against a live headless desk. A second connection on the desk selects property
 * changes on the root, and touchRoot makes the desk's own connection change a root property so one
 * PropertyNotify reaches it. The tests cover delivery by event type, subscriptions ended or added
 * during a dispatch, a subscription outliving its router, unchecked errors routed to type 0 and a
 * server that goes away.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <poll.h>

#include "zoriva/foundation/LogRecorder.hpp"
#include "zoriva/x11/EventRouter.hpp"
#include "zoriva/x11/testing/HeadlessDesk.hpp"

namespace zoriva::x11 {
namespace {

using testing::HeadlessDesk;

class EventRouterTest : public ::testing::Test {
protected:
    // Every test needs the connection and the root property-change selection; a failure of either
    // ends the test here.
    void SetUp() override {
        ASSERT_TRUE(connection);
        ASSERT_FALSE(connection->selectRootEvents(XCB_EVENT_MASK_PROPERTY_CHANGE));
    }

    // Changes a root property from the desk's connection: one PropertyNotify
    // for everyone who listens.
    void touchRoot() {
        const std::uint32_t value = 1;
        xcb_change_property(desk.connection(), XCB_PROP_MODE_REPLACE, desk.root(), XCB_ATOM_CUT_BUFFER0,
                            XCB_ATOM_CARDINAL, 32, 1, &value);
        desk.sync();
        // The notify is on its way after the desk's round trip; ours settles it.
        ASSERT_FALSE(connection->sync());
    }

    // The desk is held through a pointer so a test can destroy it early. It is declared first, so
    // the connection and router are built once the server exists.
    std::unique_ptr<HeadlessDesk> ownedDesk = std::make_unique<HeadlessDesk>();
    HeadlessDesk& desk = *ownedDesk;
    std::unique_ptr<X11Connection> connection = X11Connection::open(desk.display()).connection;
    EventRouter router{*connection};
};

TEST_F(EventRouterTest, DeliversEachEventToTheSubscribersOfItsType) {
    int properties = 0;
    int configures = 0;
    const auto onProperty = router.subscribe(XCB_PROPERTY_NOTIFY, [&](const xcb_generic_event_t& event) {
        EXPECT_EQ(reinterpret_cast<const xcb_property_notify_event_t&>(event).atom, XCB_ATOM_CUT_BUFFER0);
        ++properties;
    });
    const auto onConfigure = router.subscribe(XCB_CONFIGURE_NOTIFY, [&](const xcb_generic_event_t&) { ++configures; });
    touchRoot();
    touchRoot();
    // Both notifies are already queued, so one dispatch delivers them both.
    EXPECT_TRUE(router.dispatchPending());
    EXPECT_EQ(properties, 2);
    EXPECT_EQ(configures, 0);
}

TEST_F(EventRouterTest, NoHandlerRunsAfterItsSubscriptionEnds) {
    int first = 0;
    int second = 0;
    EventRouter::Subscription later;
    // The first handler ends the second's subscription before its turn, in the same dispatch.
    const auto ender = router.subscribe(XCB_PROPERTY_NOTIFY, [&](const xcb_generic_event_t&) {
        ++first;
        // Ending the second subscription here, before its turn, must keep its handler from running
        // in this same dispatch.
        later.reset();
    });
    later = router.subscribe(XCB_PROPERTY_NOTIFY, [&](const xcb_generic_event_t&) { ++second; });
    touchRoot();
    router.dispatchPending();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_FALSE(later.isActive());

    {
        const auto scoped = router.subscribe(XCB_PROPERTY_NOTIFY, [&](const xcb_generic_event_t&) { ++second; });
    }
    touchRoot();
    router.dispatchPending();
    // Only the ender runs again: the scoped subscription ended when its block closed, before the
    // event arrived.
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 0);
}

TEST_F(EventRouterTest, AHandlerMaySubscribeAndTheSubscriptionOutlivesTheRouterSafely) {
    std::vector<EventRouter::Subscription> added;
    int calls = 0;
    const auto adder = router.subscribe(XCB_PROPERTY_NOTIFY, [&](const xcb_generic_event_t&) {
        ++calls;
        added.push_back(router.subscribe(XCB_PROPERTY_NOTIFY, [&](const xcb_generic_event_t&) { ++calls; }));
    });
    touchRoot();
    router.dispatchPending();
    EXPECT_EQ(calls, 1);  // the one added during the dispatch waits for the next event
    touchRoot();
    router.dispatchPending();
    // On the second event the adder runs and adds one more, and the handler added on the first
    // event runs too: 1 + 2 = 3.
    EXPECT_EQ(calls, 3);

    auto survivor = std::make_unique<EventRouter>(*connection);
    EventRouter::Subscription orphan = survivor->subscribe(XCB_PROPERTY_NOTIFY, [](const xcb_generic_event_t&) {});
    // Destroying the router leaves the subscription inactive, and resetting it afterwards must not
    // reach the destroyed router.
    survivor.reset();
    EXPECT_FALSE(orphan.isActive());
    orphan.reset();
}

TEST_F(EventRouterTest, UncheckedErrorsReachTypeZeroSubscribers) {
    std::vector<std::uint8_t> codes;
    const auto onError = router.subscribe(0, [&](const xcb_generic_event_t& event) {
        codes.push_back(reinterpret_cast<const xcb_generic_error_t&>(event).error_code);
    });
    // No window has this ID, so the unchecked DestroyWindow yields a BadWindow error, which is
    // delivered among events with response type 0.
    xcb_destroy_window(connection->xcb(), 0x1234567);
    ASSERT_FALSE(connection->sync());
    router.dispatchPending();
    EXPECT_EQ(codes, std::vector<std::uint8_t>{XCB_WINDOW});
}

TEST_F(EventRouterTest, ABrokenConnectionIsReportedOnceAndStopsTheWatch) {
    int broken = 0;
    router.setOnBroken([&] { ++broken; });
    const LogRecorder log;
    ownedDesk.reset();  // the server goes away under the connection

    pollfd watch{.fd = router.fileDescriptor(), .events = POLLIN, .revents = 0};
    // Waits up to 5 s for the descriptor to become readable, which the closed server connection
    // causes.
    ASSERT_EQ(poll(&watch, 1, 5000), 1);
    // Both dispatches fail, but the broken callback and the error log line each come only once.
    EXPECT_FALSE(router.dispatchPending());
    EXPECT_FALSE(router.dispatchPending());
    EXPECT_EQ(broken, 1);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::error);
    EXPECT_THAT(log.lines()[0].text, ::testing::HasSubstr("broke"));
}

}  // namespace
}  // namespace zoriva::x11
