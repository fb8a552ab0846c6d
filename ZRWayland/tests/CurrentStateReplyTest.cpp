/*
 * Checks readCurrentState in two ways. First it feeds in replies built in this process, and each
 * of them must be refused with a reason that names the cause. Then it reads mutter's real answer
 * from a desk with one 1280x720 monitor and compares every field.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDBusMessage>

#include "zoriva/wayland/CurrentStateReply.hpp"
#include "zoriva/wayland/MutterDisplayConfig.hpp"
#include "zoriva/wayland/testing/WaylandDesk.hpp"

namespace zoriva::wayland {
namespace {

using ::testing::HasSubstr;

// Gives the error and reply cases a GetCurrentState call to answer. Replies made from it are never
// sent.
QDBusMessage call() {
    return QDBusMessage::createMethodCall("org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
                                          "org.gnome.Mutter.DisplayConfig", "GetCurrentState");
}

// Another process's answer is read only when it has mutter's shape. (A reply
// made here carries no signature until it is sent, so every shape made here
// is refused; mutter's own answer is read below.)
TEST(CurrentStateReplyTest, RefusesErrorsAndAnswersOfAnotherShapeWithTheReason) {
    // Each reason is matched as a substring of the refusal, so the signature text that follows it
    // is not pinned down.
    const struct {
        const char* name;
        QDBusMessage reply;
        const char* reason;
    } cases[] = {
        {"an error", call().createErrorReply("org.freedesktop.DBus.Error.ServiceUnknown", "no mutter"),
         "mutter answered org.freedesktop.DBus.Error.ServiceUnknown: no mutter"},
        {"no answer", QDBusMessage(), "mutter did not answer"},
        {"empty", call().createReply(), "mutter answered with the signature"},
        {"serial alone", call().createReply(QVariant(7u)), "mutter answered with the signature"},
        {"wrong types", call().createReply(QList<QVariant>{7u, QString("Meta-0"), 1.0, QVariantMap()}),
         "mutter answered with the signature"},
    };
    for (const auto& [name, reply, reason] : cases) {
        // Names the case in a failure message, because all cases run in one loop.
        SCOPED_TRACE(name);
        const CurrentStateReading reading = readCurrentState(reply);
        EXPECT_FALSE(reading.state);
        EXPECT_THAT(reading.refusal, HasSubstr(reason));
    }
}

TEST(CurrentStateReplyTest, ReadsMuttersOwnAnswer) {
    testing::WaylandDesk desk({.monitors = {{.width = 1280, .height = 720}}});
    const CurrentStateReading reading = MutterDisplayConfig(desk.bus()).currentState();
    ASSERT_TRUE(reading.state) << reading.refusal;
    const DisplayConfigState& state = *reading.state;
    EXPECT_EQ(state.layoutMode, LayoutMode::physical);
    ASSERT_EQ(state.monitors.size(), 1u);
    // The expected values are the connector, vendor, product and serial that mutter gives this
    // virtual monitor.
    EXPECT_EQ(state.monitors[0].details, (MonitorDetails{"Meta-0", "MetaVendor", "MetaVirtualMonitor", "0x00"}));
    EXPECT_EQ(state.monitors[0].displayName, "MetaVendor");
    EXPECT_FALSE(state.monitors[0].isBuiltin);
    ASSERT_EQ(state.monitors[0].modes.size(), 1u);
    // The desk's only mode is both current and preferred. The preferred scale is 1.
    EXPECT_EQ(state.monitors[0].modes[0], (MonitorMode{.id = "1280x720@60.000", .width = 1280, .height = 720,
                                                       .refreshRate = 60, .preferredScale = 1, .isCurrent = true,
                                                       .isPreferred = true}));
    ASSERT_EQ(state.logicalMonitors.size(), 1u);
    // The lone logical monitor is primary at scale 1 and holds exactly the one monitor.
    EXPECT_EQ(state.logicalMonitors[0], (LogicalMonitor{.scale = 1, .primary = true, .monitors = {state.monitors[0].details}}));
}

}  // namespace
}  // namespace zoriva::wayland
