/*
 * Opens four demo windows on two fixed monitors and moves each window's top-left corner around an
 * ellipse over time. place() turns a window index and elapsed seconds into a rectangle; the
 * constructor opens each window at its time-zero place, and advance() moves every window to its
 * place for the given seconds.
 */
#include "DemoScene.hpp"

#include <cmath>
#include <numbers>

namespace zoriva::demo {

namespace {

using x11::testing::DeskMonitor;
using x11::testing::Pattern;
using x11::testing::WindowOptions;

struct Motion {
    std::size_t monitor;
    double period;  // seconds per circle
    double phase;   // fraction of a circle at time 0
};

// Entries follow the order of demoWindows(). place() indexes both lists with the same modulus, so
// demoWindows() needs at least as many entries as this array.
constexpr Motion motions[] = {{0, 12, 0.0}, {0, 17, 0.5}, {1, 14, 0.25}, {1, 19, 0.75}};

}  // namespace

std::vector<DeskMonitor> demoMonitors() {
    return {{.x = 0, .y = 0, .width = 1920, .height = 1080, .primary = true},
            {.x = 1920, .y = 0, .width = 1280, .height = 1024}};
}

std::vector<WindowOptions> demoWindows() {
    return {
        {.width = 760, .height = 480, .colour = 0xD83A2E, .title = "Slides"},
        {.width = 520, .height = 520, .pattern = Pattern::checkerboard(40, 0xF2F2F2, 0x1E1E1E), .title = "Board"},
        {.width = 560, .height = 420, .colour = 0x2E9E4F, .title = "Editor"},
        {.width = 440, .height = 440, .pattern = Pattern::checkerboard(55, 0x2E5BD8, 0xF5C518), .title = "Chart"},
    };
}

// Indices past the last motion wrap around, so index 4 moves like index 0.
WindowPlace place(std::size_t index, double seconds) {
    const Motion& motion = motions[index % std::size(motions)];
    const WindowOptions window = demoWindows()[index % std::size(motions)];
    const DeskMonitor monitor = demoMonitors()[motion.monitor];
    // Worked example for Slides at 0 s: roomX = 1920 − 760 = 1160 and roomY = 1080 − 480 = 600.
    // The angle is 0, so the place is (580 + 580, 300 + 0) = (1160, 300), which puts the right
    // edge at 1920.
    const double angle = 2 * std::numbers::pi * (seconds / motion.period + motion.phase);
    // The window's top-left circles the middle of the room it has to move in.
    const double roomX = monitor.width - window.width;
    const double roomY = monitor.height - window.height;
    return {.x = monitor.x + std::int32_t(std::lround(roomX / 2 + roomX / 2 * std::cos(angle))),
            .y = monitor.y + std::int32_t(std::lround(roomY / 2 + roomY / 2 * std::sin(angle))),
            .width = window.width,
            .height = window.height};
}

DemoScene::DemoScene(x11::testing::HeadlessDesk& desk) : m_desk(desk) {
    const std::vector<WindowOptions> windows = demoWindows();
    for (std::size_t i = 0; i < windows.size(); ++i) {
        WindowOptions options = windows[i];
        const WindowPlace start = place(i, 0);
        options.x = start.x;
        options.y = start.y;
        m_windows.push_back(desk.openWindow(options));
    }
}

// `seconds` counts from a fixed start, so each place is absolute and uneven calls cause no drift.
void DemoScene::advance(double seconds) {
    for (std::size_t i = 0; i < m_windows.size(); ++i) {
        const WindowPlace at = place(i, seconds);
        m_desk.moveWindow(m_windows[i], at.x, at.y, at.width, at.height);
    }
}

}  // namespace zoriva::demo
