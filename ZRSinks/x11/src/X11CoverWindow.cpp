/*
 * Makes a black, override-redirect child of the root at a frame, names it, and draws pictures into
 * it through a GlWindowPresenter when the GL context is on X11. The root's substructure notices
 * and the window's own structure, exposure and enter events come through the event router.
 * configured, unmapped, destroyed and keepOnTop restore the frame, mapping and top stacking that
 * show and setFrame set, but only while m_isVisible. m_shown keeps the last surface so each expose
 * draws it again, also into a window made anew after destruction.
 */
#include "X11CoverWindow.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "zoriva/foundation/ZRLog.hpp"
#include "zoriva/x11/XReply.hpp"

namespace zoriva {

namespace {

// sizeof counts the literal's own final null, so the property carries both null-terminated
// strings.
constexpr char windowClass[] = "zoriva\0zoriva";  // instance and class, each ending in a null

// Truncates and never goes below one pixel, since X refuses zero-sized windows: 0.4 gives 1 and
// 1919.7 gives 1919.
std::uint32_t pixels(double value) { return std::uint32_t(std::max(1.0, value)); }

PixelSize sizeOf(const Rect& frame) { return {pixels(frame.width), pixels(frame.height)}; }

std::shared_ptr<spdlog::logger> log() { return ZRLog::logger("sinks.display"); }

// The router hands over generic events whose response type already fixed their layout, so they are
// read in place as the concrete event.
template <typename Event>
const Event& as(const xcb_generic_event_t& event) {
    return reinterpret_cast<const Event&>(event);
}

}  // namespace

X11CoverWindow::X11CoverWindow(x11::X11Connection& connection, x11::EventRouter& router,
                               std::shared_ptr<const GlContext> glContext, const std::string& title,
                               const Rect& frame)
    : m_connection(connection), m_glContext(std::move(glContext)), m_title(title), m_frame(frame) {
    // Without the root's substructure notices keepOnTop never runs; the window is still made, just
    // not held on top.
    if (const auto error = connection.selectRootEvents(XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY)) {
        log()->error("Cannot keep the cover window on top: {}", error->describe());
    }
    createWindow();
    subscribe(router);
    connection.flush();
}

X11CoverWindow::~X11CoverWindow() {
    // Subscriptions go first so no handler reaches this object while it is torn down; the
    // presenter goes next, while its window still exists.
    for (auto& subscription : m_subscriptions) subscription.reset();
    m_presenter.reset();
    xcb_destroy_window(m_connection.xcb(), m_window);
    m_connection.flush();
}

// Structure events of the window itself are told apart from the copies the
// root's selection brings by their `event` field.
void X11CoverWindow::subscribe(x11::EventRouter& router) {
    const xcb_window_t root = m_connection.root();
    m_subscriptions = {
        router.subscribe(XCB_CONFIGURE_NOTIFY,
                         [this](const xcb_generic_event_t& event) { configured(as<xcb_configure_notify_event_t>(event)); }),
        router.subscribe(XCB_MAP_NOTIFY,
                         [this, root](const xcb_generic_event_t& event) {
                             // Only the root's copy counts, so any child of the root being mapped,
                             // this window included, leads to one stacking check.
                             if (as<xcb_map_notify_event_t>(event).event == root) keepOnTop();
                         }),
        router.subscribe(XCB_CIRCULATE_NOTIFY,
                         [this, root](const xcb_generic_event_t& event) {
                             if (as<xcb_circulate_notify_event_t>(event).event == root) keepOnTop();
                         }),
        router.subscribe(XCB_REPARENT_NOTIFY,
                         [this, root](const xcb_generic_event_t& event) {
                             // A window reparented to the root becomes a sibling that may stack
                             // above the cover; reparenting elsewhere is ignored.
                             if (as<xcb_reparent_notify_event_t>(event).parent == root) keepOnTop();
                         }),
        router.subscribe(XCB_UNMAP_NOTIFY,
                         [this](const xcb_generic_event_t& event) {
                             const auto& unmap = as<xcb_unmap_notify_event_t>(event);
                             // Requiring the window's own copy skips the root's duplicate, so
                             // unmapped runs once per unmap.
                             if (unmap.window == m_window && unmap.event == m_window) unmapped();
                         }),
        router.subscribe(XCB_DESTROY_NOTIFY,
                         [this](const xcb_generic_event_t& event) {
                             const auto& destroy = as<xcb_destroy_notify_event_t>(event);
                             if (destroy.window == m_window && destroy.event == m_window) destroyed();
                         }),
        router.subscribe(XCB_EXPOSE,
                         [this](const xcb_generic_event_t& event) {
                             const auto& expose = as<xcb_expose_event_t>(event);
                             // A count of 0 marks the last expose of a series, so many damaged
                             // rectangles lead to one redraw; nothing is drawn before the first
                             // present.
                             if (expose.window == m_window && expose.count == 0 && m_shown) (void)present(m_shown);
                         }),
        router.subscribe(XCB_ENTER_NOTIFY, [this](const xcb_generic_event_t& event) {
            // Only entering this window counts, and only when a handler is set.
            if (as<xcb_enter_notify_event_t>(event).event == m_window && onPointerEnter) onPointerEnter();
        })};
}

// Checked, so the window exists on the server before OpenGL looks it up over
// a connection of its own.
bool X11CoverWindow::createWindow() {
    xcb_connection_t* c = m_connection.xcb();
    const xcb_screen_t& screen = m_connection.screen();
    m_window = xcb_generate_id(c);
    // The values follow the order of the mask bits: background pixel, override-redirect on, event
    // mask.
    const std::uint32_t values[] = {
        screen.black_pixel, 1,
        XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE};
    const xcb_void_cookie_t created = xcb_create_window_checked(
        c, XCB_COPY_FROM_PARENT, m_window, screen.root, std::int16_t(m_frame.x), std::int16_t(m_frame.y),
        std::uint16_t(pixels(m_frame.width)), std::uint16_t(pixels(m_frame.height)), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
        screen.root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    if (const auto refused = x11::check(c, "CreateWindow", created)) {
        log()->error("Cannot create the cover window: {}", refused->describe());
        return false;
    }
    nameWindow();
    // Without an X11 context the window stays its black background and present returns false.
    if (m_glContext && m_glContext->platform() == GlContext::Platform::x11) {
        m_presenter = GlWindowPresenter::make(m_glContext, m_window, sizeOf(m_frame), "sinks.display");
    }
    return true;
}

void X11CoverWindow::nameWindow() {
    xcb_connection_t* c = m_connection.xcb();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof windowClass, windowClass);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        std::uint32_t(m_title.size()), m_title.data());
    // _NET_WM_NAME carries the title as UTF-8 beside WM_NAME, which is typed STRING.
    const xcb_atom_t utf8 = m_connection.atoms()["UTF8_STRING"];
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window, m_connection.atoms()["_NET_WM_NAME"], utf8, 8,
                        std::uint32_t(m_title.size()), m_title.data());
    const std::uint32_t pid = std::uint32_t(getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window, m_connection.atoms()["_NET_WM_PID"], XCB_ATOM_CARDINAL,
                        32, 1, &pid);
}

void X11CoverWindow::setFrame(const Rect& frame) {
    m_frame = frame;
    const std::uint32_t values[] = {std::uint32_t(std::int32_t(frame.x)), std::uint32_t(std::int32_t(frame.y)),
                                    pixels(frame.width), pixels(frame.height)};
    xcb_configure_window(m_connection.xcb(), m_window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    m_connection.flush();
    // The presenter is resized at once; the ConfigureNotify that follows resizes it again to what
    // the server reports.
    if (m_presenter) m_presenter->resize(sizeOf(frame));
}

// A child of the root: its geometry is in root coordinates.
std::optional<Rect> X11CoverWindow::frame() {
    xcb_connection_t* c = m_connection.xcb();
    const auto geometry = x11::reply(c, "GetGeometry", xcb_get_geometry(c, m_window), xcb_get_geometry_reply);
    if (!geometry) return std::nullopt;
    return Rect{double(geometry->x), double(geometry->y), double(geometry->width), double(geometry->height)};
}

void X11CoverWindow::show() {
    m_isVisible = true;
    mapAndRaise();
}

void X11CoverWindow::hide() {
    xcb_unmap_window(m_connection.xcb(), m_window);
    m_isVisible = false;
    m_connection.flush();
}

// The window is exactly the display and the picture exactly the canvas, so
// the picture fills it one pixel for one.
bool X11CoverWindow::present(const std::shared_ptr<Surface>& surface) {
    m_shown = surface;
    // The surface is kept before anything can fail, so a later expose or a new window can still
    // draw it.
    if (!m_presenter) return false;
    const PixelSize size = m_presenter->windowSize();
    // The destination is the presenter's whole window as last sized, with black wherever the
    // picture leaves room.
    return m_presenter->present(surface, Rect{0, 0, double(size.width), double(size.height)}, RGBA{0, 0, 0, 1});
}

// The presenter draws at the size the server last reported, whoever resized
// the window; a window moved or resized by another client goes back.
void X11CoverWindow::configured(const xcb_configure_notify_event_t& configure) {
    // Restacking of other children shows up as their ConfigureNotify on the root, which leads to a
    // stacking check.
    if (configure.event == m_connection.root()) return keepOnTop();
    if (configure.window != m_window) return;
    if (m_presenter) m_presenter->resize({configure.width, configure.height});
    const Rect now{double(configure.x), double(configure.y), double(configure.width), double(configure.height)};
    // Compared with the frame as setFrame sends it: a frame {100, 0, 1280.6, 720} is expected as
    // {100, 0, 1280, 720}. Putting the window back brings another notice, which then matches.
    if (m_isVisible && now != Rect{m_frame.x, m_frame.y, double(pixels(m_frame.width)), double(pixels(m_frame.height))}) {
        log()->warn("Another client moved the cover window; putting it back");
        setFrame(m_frame);
    }
}

// The event of our own `hide` comes while not visible, and is left alone.
void X11CoverWindow::unmapped() {
    if (!m_isVisible) return;
    log()->warn("Another client unmapped the cover window; putting it back");
    mapAndRaise();
}

void X11CoverWindow::destroyed() {
    log()->warn("Another client destroyed the cover window; making it again");
    // The presenter learns its window is gone before it is dropped; createWindow makes a new one
    // for the new window.
    if (m_presenter) m_presenter->windowDestroyed();
    m_presenter.reset();
    // createWindow takes a new id, so window() changes, and the handlers, which compare with
    // m_window, follow it.
    if (!createWindow()) {
        if (onLost) onLost();
        return;
    }
    // A hidden cover is made again but left unmapped.
    if (m_isVisible) mapAndRaise();
    m_connection.flush();
}

// Another window rose, appeared or was lowered over us: unless the cover is
// still the top-most child of the root, it rises again.
void X11CoverWindow::keepOnTop() {
    if (!m_isVisible) return;
    xcb_connection_t* c = m_connection.xcb();
    const auto tree = x11::reply(c, "QueryTree", xcb_query_tree(c, m_connection.root()), xcb_query_tree_reply);
    if (!tree) return;
    // Children come bottom to top, so the last is the top-most; an empty list also leads to a
    // raise.
    const int count = xcb_query_tree_children_length(tree.get());
    if (count > 0 && xcb_query_tree_children(tree.get())[count - 1] == m_window) return;
    raise();
}

void X11CoverWindow::raise() {
    const std::uint32_t above[] = {XCB_STACK_MODE_ABOVE};
    // Above with no sibling puts the window over all its siblings.
    xcb_configure_window(m_connection.xcb(), m_window, XCB_CONFIG_WINDOW_STACK_MODE, above);
    m_connection.flush();
}

void X11CoverWindow::mapAndRaise() {
    // Mapping keeps the window's place in the stack, so it is raised after over anything stacked
    // while it was gone.
    xcb_map_window(m_connection.xcb(), m_window);
    raise();
}

}  // namespace zoriva
