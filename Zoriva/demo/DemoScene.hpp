// The demonstration desk: two monitors side by side, each with two windows
// that circle slowly over it, so a composed picture visibly moves. Where a
// window is at a time is a pure function of that time.
#pragma once

#include <cstdint>
#include <vector>

#include "zoriva/x11/testing/HeadlessDesk.hpp"

namespace zoriva::demo {

struct WindowPlace {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;

    bool operator==(const WindowPlace&) const = default;
};

// The desk's monitors, slot 0 first.
std::vector<x11::testing::DeskMonitor> demoMonitors();

// The demo windows; `place` positions them.
std::vector<x11::testing::WindowOptions> demoWindows();

// Where window `index` of `demoWindows` stands `seconds` into the demo:
// always inside its monitor.
WindowPlace place(std::size_t index, double seconds);

// Opens the windows on `desk` and moves them along.
class DemoScene {
public:
    explicit DemoScene(x11::testing::HeadlessDesk& desk);
    void advance(double seconds);

private:
    x11::testing::HeadlessDesk& m_desk;
    std::vector<xcb_window_t> m_windows;
};

}  // namespace zoriva::demo
