/*
 * Acts as a separate X client that reads back what a screen-sharing client would see: RandR
 * monitors as SharedScreen values, whole-monitor frames through a MIT-SHM image and single-window
 * frames through Composite. Frames hold BGRA bytes, which SharedFrame::rgb turns into 0xRRGGBB.
 * captureStill holds a server grab while its callback runs and the capture is taken. captureWindow
 * redirects each window once, remembered in m_redirected, and checks the map state and names the
 * pixmap under one grab.
 */
#include "zoriva/x11/testing/MeetingClient.hpp"

#include <cstdlib>
#include <optional>
#include <stdexcept>

#include <xcb/composite.h>
#include <xcb/randr.h>
#include <xcb/shm.h>

#include "zoriva/x11/ServerGrab.hpp"
#include "zoriva/x11/ShmSegment.hpp"
#include "zoriva/x11/XReply.hpp"

namespace zoriva::x11::testing {

namespace {

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("Meeting client: " + what); }

template <class T>
const T& require(const Result<T>& result) {
    if (!result) fail(result.error().describe());
    return *result;
}

// A window's pixmap named through Composite, freed on every path.
class NamedPixmap {
public:
    // If naming fails the constructor throws, so the destructor never runs and no free is sent for
    // the unused id.
    NamedPixmap(xcb_connection_t* connection, xcb_window_t window)
        : m_connection(connection), m_pixmap(xcb_generate_id(connection)) {
        if (const auto refused = check(connection, "CompositeNameWindowPixmap",
                                       xcb_composite_name_window_pixmap_checked(connection, window, m_pixmap))) {
            fail(refused->describe());
        }
    }
    ~NamedPixmap() {
        // The flush sends the free at once, even when no other request follows on the connection.
        xcb_free_pixmap(m_connection, m_pixmap);
        xcb_flush(m_connection);
    }
    NamedPixmap(const NamedPixmap&) = delete;
    NamedPixmap& operator=(const NamedPixmap&) = delete;

    xcb_pixmap_t id() const { return m_pixmap; }

private:
    xcb_connection_t* m_connection;
    xcb_pixmap_t m_pixmap;
};

}  // namespace

std::uint32_t SharedFrame::rgb(std::int32_t x, std::int32_t y) const {
    const std::size_t at = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
    // Pixels are stored B, G, R, A at four bytes each, so bytes 0x10 0x20 0x30 0xFF give 0x302010;
    // at() throws for coordinates outside the buffer.
    return std::uint32_t(bgra.at(at + 2)) << 16 | std::uint32_t(bgra.at(at + 1)) << 8 | bgra.at(at);
}

MeetingClient::MeetingClient(const std::string& display) {
    int screen = 0;
    m_connection.reset(xcb_connect(display.c_str(), &screen));
    if (xcb_connection_has_error(m_connection.get())) fail("cannot connect to " + display);
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(m_connection.get()));
    // xcb_connect reports the screen number named in the display string, and the loop walks the
    // roots to it, stopping at the last one.
    for (; screen > 0 && roots.rem > 0; --screen) xcb_screen_next(&roots);
    m_root = roots.data->root;
}

MeetingClient::~MeetingClient() = default;

std::vector<SharedScreen> MeetingClient::screens() {
    xcb_connection_t* c = m_connection.get();
    // Asks for active monitors only, in the server's order.
    const auto monitors = reply(c, "RRGetMonitors", xcb_randr_get_monitors(c, m_root, 1), xcb_randr_get_monitors_reply);
    std::vector<SharedScreen> found;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(&require(monitors)); it.rem > 0;
         xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t& info = *it.data;
        const auto name = reply(c, "GetAtomName", xcb_get_atom_name(c, info.name), xcb_get_atom_name_reply);
        // Each monitor's name atom costs one more round trip to resolve.
        found.push_back({std::string(xcb_get_atom_name_name(&require(name)),
                                     std::size_t(xcb_get_atom_name_name_length(name.get()))),
                         info.x, info.y, info.width, info.height, info.primary != 0, info.nOutput});
    }
    return found;
}

// Returns the first monitor with that name, or nothing when none matches.
std::optional<SharedScreen> MeetingClient::screen(std::string_view name) {
    for (SharedScreen& candidate : screens()) {
        if (candidate.name == name) return std::move(candidate);
    }
    return std::nullopt;
}

SharedFrame MeetingClient::capture(const SharedScreen& screen) {
    xcb_connection_t* c = m_connection.get();
    SharedFrame frame{screen.width, screen.height, {}};
    // Four bytes a pixel: a 1920×1080 monitor needs an 8,294,400-byte shared segment.
    const std::size_t bytes = std::size_t(screen.width) * std::size_t(screen.height) * 4;
    const auto shared = ShmSegment::make(c, bytes, ShmSegment::Kind::systemV);
    if (!shared.segment) fail(shared.error);
    const auto image = reply(c, "ShmGetImage",
                             xcb_shm_get_image(c, m_root, std::int16_t(screen.x), std::int16_t(screen.y),
                                               std::uint16_t(screen.width), std::uint16_t(screen.height), ~0u,
                                               XCB_IMAGE_FORMAT_Z_PIXMAP, shared.segment->id(), 0),
                             xcb_shm_get_image_reply);
    // The pixels are copied out of the segment before it is released at the end of the call.
    if (require(image).size < bytes) fail("the image is smaller than the screen");
    frame.bgra.assign(shared.segment->bytes(), shared.segment->bytes() + bytes);
    return frame;
}

SharedFrame MeetingClient::captureStill(const SharedScreen& screen, const std::function<void()>& whileStill) {
    xcb_connection_t* c = m_connection.get();
    // Other clients' requests wait while the grab is held, so the frame shows the state after
    // whileStill with nothing drawn in between; the grab ends when this scope does.
    const ServerGrab grab(c);
    whileStill();
    return capture(screen);
}

SharedFrame MeetingClient::captureWindow(xcb_window_t window) {
    xcb_connection_t* c = m_connection.get();
    // Automatic redirection keeps the window shown on screen while giving it an off-screen pixmap,
    // and is requested only once per window.
    if (!m_redirected.contains(window)) {
        if (const auto refused = check(c, "CompositeRedirectWindow",
                                       xcb_composite_redirect_window_checked(c, window,
                                                                             XCB_COMPOSITE_REDIRECT_AUTOMATIC))) {
            fail(refused->describe());
        }
        m_redirected.insert(window);
    }
    // A window the window manager is still mapping (or reparenting) has no
    // pixmap to read, and a share offers no frame for it yet.
    std::optional<NamedPixmap> pixmap;
    {
        const ServerGrab grab(c);
        const auto attributes = reply(c, "GetWindowAttributes", xcb_get_window_attributes(c, window),
                                      xcb_get_window_attributes_reply);
        // A window that is not viewable yields an empty frame rather than an error.
        if (require(attributes).map_state != XCB_MAP_STATE_VIEWABLE) return {};
        pixmap.emplace(c, window);
    }
    // The size is read from the named pixmap itself, which is what GetImage reads from.
    const auto geometry = reply(c, "GetGeometry", xcb_get_geometry(c, pixmap->id()), xcb_get_geometry_reply);
    const std::int32_t width = require(geometry).width;
    const std::int32_t height = geometry->height;
    const auto image = reply(c, "GetImage",
                             xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap->id(), 0, 0, std::uint16_t(width),
                                           std::uint16_t(height), ~0u),
                             xcb_get_image_reply);
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
    // Fewer bytes than four a pixel means the image cannot be read as BGRA, so this throws instead
    // of returning a partial frame.
    if (std::size_t(xcb_get_image_data_length(&require(image))) < bytes) fail("the window image is not 32 bits a pixel");
    const std::uint8_t* data = xcb_get_image_data(image.get());
    return {width, height, std::vector<std::uint8_t>(data, data + bytes)};
}

}  // namespace zoriva::x11::testing
