/*
 * Creates and drives an unmanaged black X11 window over the virtual display, and draws into it
 * through a GlWindowPresenter when the shared context is an X11 one. Map and restack events from
 * the root feed keepOnTop, which asks the server for the stacking order and raises the window if
 * anything sits above it. Enter events call onPointerEnter. The flag set by show and hide gates
 * the raising, and the destructor drops the subscriptions and the presenter before the window
 * itself.
 */
#include "X11CoverWindow.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "zoriva/foundation/ZRLog.hpp"
#include "zoriva/x11/XReply.hpp"

namespace zoriva {

namespace {

constexpr char windowClass[] = "zoriva\0zoriva";  // instance and class, each ending in a null

// X rejects a window with zero width or height, so sizes are truncated and clamped to at least one
// pixel: 0.4 gives 1 and 1919.7 gives 1919.
std::uint32_t pixels(double value) { return std::uint32_t(std::max(1.0, value)); }

}  // namespace

X11CoverWindow::X11CoverWindow(x11::X11Connection& connection, x11::EventRouter& router,
                               std::shared_ptr<const GlContext> glContext, const std::string& title,
                               const Rect& frame)
    : m_connection(connection), m_glContext(std::move(glContext)) {
    xcb_connection_t* c = connection.xcb();
    const xcb_screen_t& screen = connection.screen();
    m_window = xcb_generate_id(c);
    // XCB reads these values in ascending order of their mask bits: the background pixel,
    // override-redirect switched on, then the enter event mask.
    const std::uint32_t values[] = {screen.black_pixel, 1, XCB_EVENT_MASK_ENTER_WINDOW};
    // Checked, so the window exists on the server before OpenGL looks it up
    // over a connection of its own.
    const xcb_void_cookie_t created = xcb_create_window_checked(
        c, XCB_COPY_FROM_PARENT, m_window, screen.root, std::int16_t(frame.x), std::int16_t(frame.y),
        std::uint16_t(pixels(frame.width)), std::uint16_t(pixels(frame.height)), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
        screen.root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    // A failed create is only logged, and construction goes on with the same window ID.
    if (xcb_generic_error_t* error = xcb_request_check(c, created)) {
        ZRLog::logger("sinks.display")->error("Cannot create the cover window: X error {}", error->error_code);
        std::free(error);
    }
    nameWindow(title);
    // The configure and map handlers below hear of other top-level windows only because the root
    // selects substructure events.
    if (const auto error = connection.selectRootEvents(XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY)) {
        ZRLog::logger("sinks.display")->error("Cannot keep the cover window on top: {}", error->describe());
    }
    // The handlers capture this, which is why the destructor drops the subscriptions first. Only
    // notices reported on the root are acted on.
    m_restacked = router.subscribe(XCB_CONFIGURE_NOTIFY, [this](const xcb_generic_event_t& event) {
        const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        if (configure.event == m_connection.root()) keepOnTop(configure.window);
    });
    m_mapped = router.subscribe(XCB_MAP_NOTIFY, [this](const xcb_generic_event_t& event) {
        const auto& map = reinterpret_cast<const xcb_map_notify_event_t&>(event);
        if (map.event == m_connection.root()) keepOnTop(map.window);
    });
    m_entered = router.subscribe(XCB_ENTER_NOTIFY, [this](const xcb_generic_event_t& event) {
        const auto& enter = reinterpret_cast<const xcb_enter_notify_event_t&>(event);
        if (enter.event == m_window && onPointerEnter) onPointerEnter();
    });
    if (m_glContext && m_glContext->platform() == GlContext::Platform::x11) {
        m_presenter = GlWindowPresenter::make(m_glContext, m_window, "sinks.display");
    }
    connection.flush();
}

X11CoverWindow::~X11CoverWindow() {
    m_restacked.reset();
    m_mapped.reset();
    m_entered.reset();
    // The presenter draws into the window, so it must go before the window is destroyed.
    m_presenter.reset();
    xcb_destroy_window(m_connection.xcb(), m_window);
    m_connection.flush();
}

void X11CoverWindow::nameWindow(const std::string& title) {
    xcb_connection_t* c = m_connection.xcb();
    // sizeof counts the final implicit null, so both instance and class reach the server
    // null-terminated, 14 bytes in all.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof windowClass, windowClass);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        std::uint32_t(title.size()), title.data());
    const xcb_atom_t utf8 = m_connection.atoms()["UTF8_STRING"];
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window, m_connection.atoms()["_NET_WM_NAME"], utf8, 8,
                        std::uint32_t(title.size()), title.data());
    const std::uint32_t pid = std::uint32_t(getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window, m_connection.atoms()["_NET_WM_PID"], XCB_ATOM_CARDINAL,
                        32, 1, &pid);
}

void X11CoverWindow::setFrame(const Rect& frame) {
    // Coordinates pass through int32 so a negative one keeps its two's-complement bits in the
    // unsigned slot: -1920 becomes 0xFFFFF880.
    const std::uint32_t values[] = {std::uint32_t(std::int32_t(frame.x)), std::uint32_t(std::int32_t(frame.y)),
                                    pixels(frame.width), pixels(frame.height)};
    xcb_configure_window(m_connection.xcb(), m_window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    m_connection.flush();
}

// A child of the root: its geometry is in root coordinates.
std::optional<Rect> X11CoverWindow::frame() {
    xcb_connection_t* c = m_connection.xcb();
    const auto geometry = x11::reply(c, "GetGeometry", xcb_get_geometry(c, m_window), xcb_get_geometry_reply);
    if (!geometry) return std::nullopt;
    return Rect{double(geometry->x), double(geometry->y), double(geometry->width), double(geometry->height)};
}

void X11CoverWindow::show() {
    xcb_map_window(m_connection.xcb(), m_window);
    // The flag is set before raising so that restack notices arriving from now on are acted upon;
    // raise also flushes the map request.
    m_isVisible = true;
    raise();
}

void X11CoverWindow::hide() {
    xcb_unmap_window(m_connection.xcb(), m_window);
    m_isVisible = false;
    m_connection.flush();
}

// The window is exactly the display and the picture exactly the canvas, so
// the picture fills it one pixel for one.
bool X11CoverWindow::present(const std::shared_ptr<Surface>& surface) {
    // Without an X11 OpenGL context there is nothing to draw with, and the caller learns this from
    // the false result.
    if (!m_presenter) return false;
    const PixelSize size = m_presenter->windowSize();
    return m_presenter->present(surface, Rect{0, 0, double(size.width), double(size.height)}, RGBA{0, 0, 0, 1});
}

// Another window rose or appeared: unless the cover is still the top-most
// child of the root, it rises again.
void X11CoverWindow::keepOnTop(xcb_window_t changed) {
    // Ignoring the cover's own changes stops a loop, since its raise itself produces a configure
    // notice.
    if (!m_isVisible || changed == m_window) return;
    xcb_connection_t* c = m_connection.xcb();
    const auto tree = x11::reply(c, "QueryTree", xcb_query_tree(c, m_connection.root()), xcb_query_tree_reply);
    if (!tree) return;
    const int count = xcb_query_tree_children_length(tree.get());
    // QueryTree lists the children from bottom to top, so the cover is on top exactly when it
    // comes last. A failed query skips the raise.
    if (count > 0 && xcb_query_tree_children(tree.get())[count - 1] == m_window) return;
    raise();
}

void X11CoverWindow::raise() {
    const std::uint32_t above[] = {XCB_STACK_MODE_ABOVE};
    xcb_configure_window(m_connection.xcb(), m_window, XCB_CONFIG_WINDOW_STACK_MODE, above);
    m_connection.flush();
}

}  // namespace zoriva
