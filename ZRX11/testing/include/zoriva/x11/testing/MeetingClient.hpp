// What an X11 meeting client does to share a screen, and nothing more: list
// the RandR monitors (GetMonitors, active ones, in the server's order, which
// is the order its screen picker shows), pick one, and read that monitor's
// region from the root window with MIT-SHM ShmGetImage. To share a single
// window it redirects that window through Composite (automatically, so it
// still shows on screen), names the window's pixmap and reads it whole.
//
//   MeetingClient client(desk.display());
//   const auto screen = client.screen("ZORIVA-5A52-5631-07800438");
//   const SharedFrame frame = client.capture(*screen);
//
// Throws std::runtime_error when the server refuses a request.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <xcb/xcb.h>

namespace zoriva::x11::testing {

struct SharedScreen {
    std::string name{};
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool primary = false;
    int outputs = 0;  // 0 for a client-made monitor

    bool operator==(const SharedScreen&) const = default;
};

// Pixels as the client receives them: 4 bytes each, B, G, R, then unused.
struct SharedFrame {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> bgra{};

    // 0xRRGGBB of pixel (x, y).
    std::uint32_t rgb(std::int32_t x, std::int32_t y) const;
};

class MeetingClient {
public:
    explicit MeetingClient(const std::string& display);
    ~MeetingClient();
    MeetingClient(const MeetingClient&) = delete;
    MeetingClient& operator=(const MeetingClient&) = delete;

    std::vector<SharedScreen> screens();
    std::optional<SharedScreen> screen(std::string_view name);
    SharedFrame capture(const SharedScreen& screen);
    // `capture` with every other client held still (the server grabbed):
    // `whileStill` runs first, so what it reads of the server (drawings
    // counted) matches the picture exactly.
    SharedFrame captureStill(const SharedScreen& screen, const std::function<void()>& whileStill);
    // The window's own pixels, the frame a window share sends. The first call
    // for a window redirects it, as a client does when the share begins. A
    // window not viewable (not yet mapped by the window manager) gives an
    // empty frame, as a share sends nothing for it.
    SharedFrame captureWindow(xcb_window_t window);

private:
    struct Disconnect {
        void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
    };

    std::unique_ptr<xcb_connection_t, Disconnect> m_connection;
    xcb_window_t m_root = XCB_NONE;
    std::set<xcb_window_t> m_redirected;
};

}  // namespace zoriva::x11::testing
