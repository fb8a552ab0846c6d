// A real X server for platform tests: Xorg with the dummy video driver,
// started by the test itself (no display needed, none used), one per desk.
// Several desks run side by side, in one process or in parallel test runs.
//
//   HeadlessDesk desk({.monitors = {{.width = 1920, .height = 1080, .primary = true},
//                                   {.x = 1920, .width = 1280, .height = 1024}}});
//   auto opened = X11Connection::open(desk.display());
//   desk.plug(2, {.x = 3200, .width = 800, .height = 600});
//   desk.setEdid(0, makeEdid({.manufacturer = "DEL", .product = 0xA0B1}));
//   xcb_window_t window = desk.openWindow({.x = 10, .y = 10, .colour = 0xFF0000});
//   desk.movePointer(500, 300);
//
// The desk has 16 monitor slots, one per RandR output DUMMY0 … DUMMY15, each
// with a CRTC of its own; a slot is plugged when its output shows a mode.
// Every helper completes its change on the server before it returns (events
// to other clients are on their way) and throws std::runtime_error when the
// server refuses. Positions and sizes are root-window pixels.
//
// The constructor probes RandR once, so the burst of events the first probe
// causes is over before the code under test connects. The destructor stops
// and reaps the server (and the window manager) and removes every temporary
// file; so does a failing test. A crashing test process takes its servers with
// it (they are bound to the starting thread's life).
//
// While a desk lives, MESA_SHADER_CACHE_DISABLE is "true" and, when it was
// unset, XDG_RUNTIME_DIR names a private directory of the desk.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <xcb/randr.h>
#include <xcb/xcb.h>

namespace zoriva::x11::testing {

struct DeskMonitor {
    std::int32_t x = 0;  // top-left in root pixels, at least 0
    std::int32_t y = 0;
    std::uint16_t width = 1920;  // the mode, in pixels
    std::uint16_t height = 1080;
    double refreshHz = 60;  // the mode's dot clock is chosen to give this
    bool primary = false;   // the RandR primary output

    bool operator==(const DeskMonitor&) const = default;
};

// An image tiled over a window from its top-left corner; pixels are
// 0xRRGGBB, row by row.
struct Pattern {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::vector<std::uint32_t> pixels{};

    // Squares of `cell` pixels, `first` at the top-left.
    static Pattern checkerboard(std::uint16_t cell, std::uint32_t first, std::uint32_t second);
    // The colour the pattern gives the window pixel (x, y).
    std::uint32_t at(std::int32_t x, std::int32_t y) const;
};

struct WindowOptions {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint16_t width = 200;
    std::uint16_t height = 200;
    std::uint32_t colour = 0xFFFFFF;       // 0xRRGGBB fill, when there is no pattern
    std::optional<Pattern> pattern{};
    std::optional<std::string> wmClass{};   // WM_CLASS, instance and class alike
    std::optional<std::uint32_t> pid{};     // _NET_WM_PID
    std::string title{};                    // WM_NAME and _NET_WM_NAME
    bool overrideRedirect = false;          // placed exactly, never managed by the window manager
};

struct DeskOptions {
    std::vector<DeskMonitor> monitors{DeskMonitor{.primary = true}};  // slots 0, 1, … in order
    bool windowManager = false;  // runs openbox --sm-disable and waits until it manages
    std::vector<std::string> withoutExtensions{};  // the server is started with these switched off
};

class DeskServer;

class HeadlessDesk {
public:
    static constexpr int slotCount = 16;

    // Starts the server with `options.monitors` plugged. Throws
    // std::runtime_error when the server or the window manager does not start.
    explicit HeadlessDesk(DeskOptions options = {});
    ~HeadlessDesk();
    HeadlessDesk(const HeadlessDesk&) = delete;
    HeadlessDesk& operator=(const HeadlessDesk&) = delete;

    // ":N", for X11Connection::open, DISPLAY or -display.
    const std::string& display() const;
    // The desk's own connection, for checks a test makes directly.
    xcb_connection_t* connection() const { return m_connection.get(); }
    xcb_window_t root() const { return m_root; }
    // Where the desk keeps the server's configuration and log; gone with the desk.
    std::string directory() const;

    // Monitors, by slot 0 … 15.
    void plug(int slot, DeskMonitor monitor);
    void unplug(int slot);
    void move(int slot, std::int32_t x, std::int32_t y);
    void resize(int slot, std::uint16_t width, std::uint16_t height, double refreshHz = 60);
    // Turns the monitor between landscape and portrait. The dummy driver
    // refuses RandR rotations and transforms, so the turn is made as a turned
    // monitor looks to clients: the mode's width and height trade places.
    void rotate(int slot);
    // Shows what `source` shows: same position and mode.
    void mirror(int slot, int source);
    void setPrimary(int slot);
    // Sets the output's EDID property, as a monitor's firmware would.
    void setEdid(int slot, std::span<const std::uint8_t> bytes);
    std::optional<DeskMonitor> monitor(int slot) const { return m_monitors.at(slot); }
    // The slot's RandR output and CRTC ids.
    xcb_randr_output_t output(int slot) const { return m_outputs.at(slot).output; }
    xcb_randr_crtc_t crtc(int slot) const { return m_outputs.at(slot).crtc; }

    // Test windows, mapped and viewable on return; they live until closed or
    // until the desk ends.
    xcb_window_t openWindow(const WindowOptions& wanted);
    void moveWindow(xcb_window_t window, std::int32_t x, std::int32_t y, std::uint16_t width,
                    std::uint16_t height);
    void closeWindow(xcb_window_t window);
    // Fills a test window made without a pattern with `colour` (0xRRGGBB).
    void recolourWindow(xcb_window_t window, std::uint32_t colour);
    // Puts a test window below every other window, as a desktop background sits.
    void lowerWindow(xcb_window_t window);

    // Input through XTest, as a real device would send it.
    void movePointer(std::int32_t x, std::int32_t y);
    // Relative motion, as a mouse moves: pointer barriers and the server's
    // confinement to the monitors apply to it, not to `movePointer`.
    void nudgePointer(std::int16_t dx, std::int16_t dy);
    // Where the pointer is, in root pixels.
    std::pair<std::int32_t, std::int32_t> pointer();
    void pressButton(std::uint8_t button);
    void releaseButton(std::uint8_t button);
    void click(std::uint8_t button = 1);
    // A press released `held` later by the server's own clock, however busy
    // this process is; returns once the release is done.
    void pressButtonFor(std::uint8_t button, std::chrono::milliseconds held);
    void pressKey(std::uint8_t keycode);
    void releaseKey(std::uint8_t keycode);
    void tapKey(std::uint8_t keycode);

    // One round trip on the desk's connection.
    void sync();

private:
    struct Slot {
        xcb_randr_output_t output = 0;
        xcb_randr_crtc_t crtc = 0;
    };

    void findOutputs();
    using Layout = std::array<std::optional<DeskMonitor>, slotCount>;

    void apply(const Layout& wanted);
    Layout changed(int slot, const std::function<void(DeskMonitor&)>& change) const;
    void fitScreen(std::uint16_t width, std::uint16_t height);
    void configureCrtc(int slot, const std::optional<DeskMonitor>& monitor, xcb_timestamp_t config);
    xcb_randr_mode_t modeFor(int slot, const DeskMonitor& monitor);
    void applyPrimary();
    void startWindowManager();
    // `delay`: how long the server waits before it plays the event.
    void fakeInput(std::uint8_t type, std::uint8_t detail, std::int16_t x = 0, std::int16_t y = 0,
                   std::chrono::milliseconds delay = {});
    xcb_atom_t atom(const char* name);
    void waitFor(const char* what, const std::function<bool(const xcb_generic_event_t&)>& done);
    bool waitFor(std::chrono::milliseconds timeout, const std::function<bool(const xcb_generic_event_t&)>& done);

    struct Disconnect {
        void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
    };

    std::unique_ptr<DeskServer> m_server;
    std::unique_ptr<xcb_connection_t, Disconnect> m_connection;
    xcb_window_t m_root = 0;
    std::array<Slot, slotCount> m_outputs{};
    Layout m_monitors{};
    bool m_setRuntimeDir = false;
};

}  // namespace zoriva::x11::testing
