// The hotkey centre over real key grabs on a headless desk, pressed with XTest.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "zoriva/control/HotkeyCenter.hpp"
#include "zoriva/control/X11HotkeyProbe.hpp"
#include "zoriva/control/X11HotkeySystem.hpp"
#include "zoriva/x11/testing/HeadlessDesk.hpp"
#include "zoriva/x11/testing/X11TestLoop.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using x11::testing::HeadlessDesk;
using x11::testing::X11TestLoop;
using x11::testing::connect;

// evdev key codes, which the desk's keymap uses.
constexpr std::uint8_t leftControl = 37;
constexpr std::uint8_t leftAlt = 64;
constexpr std::uint8_t numLock = 77;
constexpr std::uint8_t digitOne = 10;
constexpr std::uint8_t letterH = 43;
constexpr std::uint8_t letterZ = 52;  // the US Z position, labelled Y on a German keyboard

const auto ctrlAlt = HotkeyModifiers::control | HotkeyModifiers::option;

class X11HotkeyTest : public ::testing::Test {
protected:
    X11HotkeyTest() {
        center.onIntent = [this](const UserIntent& intent) { intents.push_back(intent); };
    }

    void pressCtrlAlt(std::uint8_t key) {
        desk.pressKey(leftControl);
        desk.pressKey(leftAlt);
        desk.tapKey(key);
        desk.releaseKey(leftAlt);
        desk.releaseKey(leftControl);
    }

    // Whether another client may grab Ctrl+Alt+key under `modifiers`.
    bool canGrab(std::uint8_t key,
                 std::uint16_t modifiers = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1) {
        xcb_connection_t* c = desk.connection();
        const auto error =
            x11::check(c, "GrabKey",
                       xcb_grab_key_checked(c, false, desk.root(), modifiers, key,
                                            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        return !error;
    }

    HeadlessDesk desk;
    std::unique_ptr<x11::X11Connection> connection = connect(desk.display());
    x11::EventRouter router{*connection};
    ManualScheduler scheduler{42};
    X11TestLoop loop{*connection, router, scheduler};
    X11HotkeySystem system{*connection, router};
    HotkeyPressLog pressLog;
    HotkeyCenter center{system, scheduler, pressLog};
    std::vector<UserIntent> intents;
};

TEST_F(X11HotkeyTest, ADefaultHotkeyPressedRaisesItsIntentAndLogsThePress) {
    ::unsetenv("XDG_CURRENT_DESKTOP");
    EXPECT_THAT(center.registerBindings(HotkeyCenter::defaultBindings()), IsEmpty());
    EXPECT_EQ(center.registeredBindings().size(), 41u);
    pressCtrlAlt(digitOne);
    ASSERT_TRUE(loop.until([&] { return !intents.empty(); }));
    loop.settle();
    EXPECT_THAT(intents, ElementsAre(UserIntent(intent::SpotlightNumber{1})));
    EXPECT_EQ(pressLog.lastPress, 42);
}

TEST_F(X11HotkeyTest, CombinationsTheServerActsOnAreTheSystemsAndNeverGrabbed) {
    constexpr std::uint8_t functionOne = 67;
    const HotkeyBinding console(KeyCode::f1, ctrlAlt, intent::RecallScene{1});
    const HotkeyBinding shifted(KeyCode::f1, ctrlAlt | HotkeyModifiers::shift, intent::RecallScene{2});
    const HotkeyBinding live(KeyCode::space, ctrlAlt | HotkeyModifiers::shift, intent::ToggleLive{});
    EXPECT_THAT(center.registerBindings({console, shifted, live}), ElementsAre(console));
    EXPECT_THAT(center.conflicts(), ElementsAre(HotkeyConflict{console, conflict::SystemShortcut{}, false}));
    EXPECT_TRUE(canGrab(functionOne)) << "Ctrl+Alt+F1 left to the server";

    // Alt+Space switches the layout, whatever else is held.
    const std::string command = "setxkbmap -display " + desk.display() + " -option grp:alt_space_toggle us,de";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(loop.until([&] { return system.isServerAction(live.combination()); }));
    EXPECT_THAT(center.registerBindings({console, shifted, live}), ElementsAre(console, live));
    EXPECT_THAT(center.registeredBindings(), ElementsAre(shifted));
}

TEST_F(X11HotkeyTest, HotkeysWorkWithNumLockAndCapsLockOn) {
    center.registerBindings(HotkeyCenter::defaultBindings());
    desk.tapKey(numLock);
    pressCtrlAlt(digitOne);
    ASSERT_TRUE(loop.until([&] { return intents.size() == 1; }));
    desk.tapKey(66);  // Caps Lock
    pressCtrlAlt(letterH);
    ASSERT_TRUE(loop.until([&] { return intents.size() == 2; }));
    EXPECT_THAT(intents, ElementsAre(UserIntent(intent::SpotlightNumber{1}),
                                     UserIntent(intent::ToggleHold{})));
}

TEST_F(X11HotkeyTest, ACombinationAnotherClientHoldsIsTakenAndNeverRaised) {
    ASSERT_TRUE(canGrab(letterH));
    const auto conflicts = center.registerBindings(HotkeyCenter::defaultBindings());
    const HotkeyBinding hold(KeyCode::h, ctrlAlt, intent::ToggleHold{});
    EXPECT_THAT(conflicts, ElementsAre(hold));
    EXPECT_THAT(
        center.conflicts(),
        ElementsAre(HotkeyConflict{hold, conflict::Refused{HotkeySystem::takenStatus}, false}));
    pressCtrlAlt(letterH);
    pressCtrlAlt(digitOne);
    ASSERT_TRUE(loop.until([&] { return !intents.empty(); }));
    loop.settle();
    EXPECT_THAT(intents, ElementsAre(UserIntent(intent::SpotlightNumber{1})))
        << "the others still work";
}

TEST_F(X11HotkeyTest, UnregisteringReleasesEveryGrabUnderEveryLockState) {
    center.registerBindings(HotkeyCenter::defaultBindings());
    EXPECT_FALSE(canGrab(digitOne));
    center.unregisterAll();
    constexpr std::uint16_t numLockMask = XCB_MOD_MASK_2;
    for (const std::uint16_t locks :
         {0, int(XCB_MOD_MASK_LOCK), int(numLockMask), int(XCB_MOD_MASK_LOCK | numLockMask)}) {
        EXPECT_TRUE(canGrab(digitOne, std::uint16_t(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | locks)))
            << locks;
    }
    pressCtrlAlt(digitOne);
    loop.settle();
    EXPECT_THAT(intents, IsEmpty());
}

TEST_F(X11HotkeyTest, ThePlatformReleasesItsGrabsWhenItEnds) {
    {
        X11HotkeySystem other(*connection, router);
        ASSERT_TRUE(other.installHandler());
        ASSERT_EQ(other.registerHotkey({KeyCode::f5, ctrlAlt}, 1), 0);
        EXPECT_FALSE(canGrab(71));  // F5
    }
    EXPECT_TRUE(canGrab(71));
}

TEST_F(X11HotkeyTest, AHeldHotkeyFiresOnce) {
    center.registerBindings(HotkeyCenter::defaultBindings());
    desk.pressKey(leftControl);
    desk.pressKey(leftAlt);
    desk.pressKey(digitOne);
    desk.pressKey(digitOne);  // what a repeating key sends
    desk.releaseKey(digitOne);
    desk.releaseKey(leftAlt);
    desk.releaseKey(leftControl);
    pressCtrlAlt(letterH);
    ASSERT_TRUE(loop.until([&] { return intents.size() == 2; }));
    loop.settle();
    EXPECT_THAT(intents, ElementsAre(UserIntent(intent::SpotlightNumber{1}),
                                     UserIntent(intent::ToggleHold{})));
}

TEST_F(X11HotkeyTest, ANewLayoutMovesTheLabelsAndKeepsTheKeyPositions) {
    const HotkeyBinding zoom(KeyCode::z, ctrlAlt, intent::StepLensZoom{});
    center.registerBindings({zoom});
    EXPECT_EQ(zoom.displayStringForCurrentLayout(system.currentLayout()), "Ctrl+Alt+Z");
    const std::string command = "setxkbmap -display " + desk.display() + " de";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(loop.until([&] { return system.currentLayout().label(KeyCode::z) == "Y"; }));
    EXPECT_EQ(zoom.displayStringForCurrentLayout(system.currentLayout()), "Ctrl+Alt+Y");
    EXPECT_EQ(system.currentLayout().label(KeyCode::semicolon), "Ö");
    pressCtrlAlt(letterZ);
    ASSERT_TRUE(loop.until([&] { return !intents.empty(); }));
    EXPECT_THAT(intents, ElementsAre(UserIntent(intent::StepLensZoom{})));
}

}  // namespace
}  // namespace zoriva

namespace zoriva {
namespace {

TEST(X11HotkeyProbe, ReportsEachDefaultBindingAndLeavesNoGrabBehind) {
    ::unsetenv("XDG_CURRENT_DESKTOP");
    HeadlessDesk desk;
    xcb_connection_t* other = desk.connection();
    const auto grab = [&](std::uint8_t key) {
        return !x11::check(
            other, "GrabKey",
            xcb_grab_key_checked(other, false, desk.root(), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1,
                                 key, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    };
    ASSERT_TRUE(grab(letterH));
    const auto connection = connect(desk.display());
    const auto statuses = probeDefaultHotkeys(*connection);
    ASSERT_EQ(statuses.size(), HotkeyCenter::defaultBindings().size());
    EXPECT_EQ(statuses[0], (HotkeyStatus{"Ctrl+Alt+1", "Spotlight display 1", "registered"}));
    EXPECT_EQ(statuses[35], (HotkeyStatus{"Ctrl+Alt+H", "Hold or release the picture", "taken"}));
    const auto taken =
        std::count_if(statuses.begin(), statuses.end(),
                      [](const HotkeyStatus& status) { return status.state != "registered"; });
    EXPECT_EQ(taken, 1);
    EXPECT_TRUE(grab(digitOne)) << "the probe released its grabs";
}

}  // namespace
}  // namespace zoriva
