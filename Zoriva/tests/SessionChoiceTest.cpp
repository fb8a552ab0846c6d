/*
 * Checks chooseSession against a table of session environments, one row per combination of session
 * type, Wayland display, X display and a flag. The rows pin that a Wayland display makes the
 * session Wayland even inside an X11 session. With the flag a Wayland session reads displays
 * through displayConfig; without it, randr needs an X display, else none. Without a Wayland
 * display, an X display gives X11 with randr, and nothing recognisable gives unknown.
 */
#include <gtest/gtest.h>

#include "SessionChoice.hpp"

namespace zoriva {
namespace {

TEST(SessionChoiceTest, TheSessionAndItsDisplaySourceFollowTheEnvironment) {
    using enum SessionType;
    using enum DisplaySource;
    // Each row carries its own label so a failing case can be named.
    const struct {
        const char* name;
        SessionEnvironment environment;
        SessionChoice choice;
    } cases[] = {
        {"X11 session", {"x11", "", ":0", false}, {x11, randr}},
        {"X11 session with mutter (GNOME on Xorg)", {"x11", "", ":0", true}, {x11, randr}},
        {"X display alone", {"", "", ":1", false}, {x11, randr}},
        {"X11 session without a display", {"x11", "", "", false}, {x11, none}},
        {"GNOME Wayland with Xwayland", {"wayland", "wayland-0", ":0", true}, {wayland, displayConfig}},
        {"GNOME Wayland without Xwayland", {"wayland", "wayland-0", "", true}, {wayland, displayConfig}},
        {"Wayland display in a tty session", {"tty", "wayland-1", "", true}, {wayland, displayConfig}},
        {"Wayland display inside an X11 session", {"x11", "wayland-1", ":0", false}, {wayland, randr}},
        {"another compositor with Xwayland", {"wayland", "wayland-0", ":0", false}, {wayland, randr}},
        {"another compositor alone", {"wayland", "wayland-0", "", false}, {wayland, none}},
        {"Wayland session type alone", {"wayland", "", "", true}, {wayland, displayConfig}},
        {"nothing", {"", "", "", false}, {unknown, none}},
        {"a tty", {"tty", "", "", true}, {unknown, none}},
    };
    // EXPECT rather than ASSERT lets every row run, and the streamed name tells which one failed.
    for (const auto& [name, environment, choice] : cases) EXPECT_EQ(chooseSession(environment), choice) << name;
}

}  // namespace
}  // namespace zoriva
