/*
 * Shows pictures in an ordinary top-level X11 window through a GL presenter, letterboxed on black.
 * start picks the opening frame (a sound saved frame, else a default size centred on the work
 * area), creates the window, sets its identity and size hints, builds the presenter, subscribes to
 * five event kinds through the router, and maps it. present stores the surface, and show draws it;
 * expose and resize events call show again with the stored surface. stop saves the frame when this
 * window holds its autosave name, drops the presenter before destroying the window, and releases
 * the name. requestClose defers stop through the scheduler, guarded by a weak pointer to the sink.
 */
#include "zoriva/sinks/StageWindowSink.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <set>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include "zoriva/foundation/Scheduler.hpp"
#include "zoriva/foundation/SettingsStore.hpp"
#include "zoriva/foundation/ZRLog.hpp"
#include "zoriva/render/GlContext.hpp"
#include "zoriva/render/GlWindowPresenter.hpp"
#include "zoriva/sinks/StageWindowFrame.hpp"
#include "zoriva/sinks/StageWindowGeometry.hpp"
#include "zoriva/x11/EventRouter.hpp"
#include "zoriva/x11/X11Connection.hpp"
#include "zoriva/x11/XReply.hpp"

namespace zoriva {

namespace {

// Also passed to the presenter as its log category, so both log under one name.
constexpr std::string_view category = "sinks.window";
// Passed to m_activity.begin in start; stop ends the same activity.
constexpr std::string_view activityReason = "Zoriva is showing the Stage window to a meeting app";
constexpr std::string_view stageWindowClass = "zoriva";
constexpr RGBA black{0, 0, 0, 1};

// ICCCM WM_SIZE_HINTS flags and its WM_STATE value for a minimised window.
constexpr std::uint32_t usPosition = 1, usSize = 2, minSizeHint = 16, aspectHint = 128, gravityHint = 512;
// Compared with the first word of WM_STATE in the PropertyNotify handler.
constexpr std::uint32_t iconicState = 3;
// Written into the gravity word of WM_SIZE_HINTS by setSizeHints.
constexpr std::uint32_t staticGravity = 10;
// Motif hints: which window-manager functions the window offers (no minimise).
constexpr std::uint32_t motifFunctions = 1;
// Or-ed together as the allowed-functions word of _MOTIF_WM_HINTS; with no minimise bit, the
// window manager offers no minimise button.
constexpr std::uint32_t motifResize = 2, motifMove = 4, motifMaximize = 16, motifClose = 32;

// Process-wide set of the autosave names that started windows currently hold. The first start to
// insert a name owns it, and stop erases it, so two sinks never both save a frame under one key.
std::set<std::string>& claimedNames() {
    static std::set<std::string> names;
    return names;
}

// A rectangle in root-window pixels; a zero width or height means empty.
struct Area {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
};

// Intersection of two areas, or an all-zero Area when they do not overlap. E.g. {0,0,100,100} and
// {50,50,100,100} give left 50, top 50, right 100, bottom 100, so {50,50,50,50}; with b.x = 100,
// right 100 <= left 100 gives {}.
Area overlap(const Area& a, const Area& b) {
    const auto left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const auto right = std::min(a.x + a.width, b.x + b.width), bottom = std::min(a.y + a.height, b.y + b.height);
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

// The primary monitor (else the first, else the whole screen), less the
// panels the window manager reserves.
Area workArea(x11::X11Connection& connection) {
    xcb_connection_t* c = connection.xcb();
    // Fallback used when RandR answers nothing.
    Area area{0, 0, connection.screen().width_in_pixels, connection.screen().height_in_pixels};
    // The final 1 asks only for active monitors.
    const auto monitors = x11::reply(c, "RRGetMonitors", xcb_randr_get_monitors(c, connection.root(), 1),
                                     xcb_randr_get_monitors_reply);
    if (monitors) {
        auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get());
        // The first monitor is taken provisionally; a primary one replaces it and ends the loop.
        for (bool first = true; it.rem > 0; xcb_randr_monitor_info_next(&it), first = false) {
            if (first || it.data->primary) area = {it.data->x, it.data->y, it.data->width, it.data->height};
            if (it.data->primary) break;
        }
    }
    // _NET_WORKAREA holds four cardinals per desktop; reading four words takes the first
    // desktop's.
    const auto work = x11::reply(c, "GetProperty",
                                 xcb_get_property(c, 0, connection.root(), connection.atoms()["_NET_WORKAREA"],
                                                  XCB_ATOM_CARDINAL, 0, 4),
                                 xcb_get_property_reply);
    // At least 16 bytes means all four 32-bit values are present.
    if (work && work->format == 32 && xcb_get_property_value_length(work.get()) >= 16) {
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(work.get()));
        const Area reserved = overlap(area, {std::int32_t(v[0]), std::int32_t(v[1]), std::int32_t(v[2]),
                                             std::int32_t(v[3])});
        // Keeps the whole monitor when the work area misses it. E.g. monitor {0,0,1920,1080} and
        // work area {0,32,1920,1048} yield {0,32,1920,1048}.
        if (reserved.width > 0) area = reserved;
    }
    return area;
}

std::string hostName() {
    // The zeroed array, with one byte held back from gethostname, keeps a terminating NUL even
    // when the name is truncated.
    std::array<char, HOST_NAME_MAX + 1> name{};
    // On failure WM_CLIENT_MACHINE is written with zero length.
    if (gethostname(name.data(), name.size() - 1) != 0) return {};
    return name.data();
}

}  // namespace

// Carries the failure kind and the offending canvas alongside the message.
StageWindowSink::StartError::StartError(Kind kind, PixelSize canvas, const std::string& reason)
    : std::runtime_error(reason), m_kind(kind), m_canvas(canvas) {}

// Everything that exists only while the window does.
struct StageWindowSink::Window {
    // XCB_NONE until xcb_generate_id assigns an id in start.
    xcb_window_t id = XCB_NONE;
    // The size the server last reported; show letterboxes into it.
    PixelSize size{};
    std::unique_ptr<GlWindowPresenter> presenter;
    // The last surface presented, kept so expose and resize can redraw it.
    std::shared_ptr<Surface> shown;
    // True only when this window's start inserted the name into claimedNames.
    bool ownsAutosaveName = false;
    // One subscription per event kind handled in start.
    std::array<x11::EventRouter::Subscription, 5> subscriptions;
};

namespace {

// The frame the window opens with: the saved one when it is sound, else the
// default size centred on the work area.
StageWindowFrame openingFrame(PixelSize canvas, const Area& area, const std::optional<std::string>& saved,
                              std::string_view name) {
    // Centring uses floating sizes, rounded with lround. E.g. area {0,0,1920,1080} and size
    // 1280x720 give corner (320,180).
    const Size size = StageWindowGeometry::defaultSize(canvas, 1, {double(area.width), double(area.height)});
    const StageWindowFrame centred{std::int32_t(std::lround(area.x + (area.width - size.width) / 2)),
                                   std::int32_t(std::lround(area.y + (area.height - size.height) / 2)),
                                   std::int32_t(size.width), std::int32_t(size.height)};
    if (!saved) return centred;
    const auto frame = StageWindowFrame::parse(*saved);
    if (!frame) {
        ZRLog::logger(category)->error("Ignored the saved frame \"{}\" of {}: it is not a frame", *saved, name);
        return centred;
    }
    // Only the saved width and corner are kept; the height is recomputed so the frame matches the
    // current canvas's shape.
    const Size corrected = StageWindowGeometry::sizeForCanvas(frame->width, canvas);
    const StageWindowFrame restored{frame->x, frame->y, std::int32_t(corrected.width),
                                    std::int32_t(corrected.height)};
    if (overlap(area, {restored.x, restored.y, restored.width, restored.height}).width == 0) {
        // A window placed where no one can see it would share a picture the
        // presenter cannot check or close.
        ZRLog::logger(category)->error("Ignored the saved frame \"{}\" of {}: it lies off the screen", *saved, name);
        return centred;
    }
    return restored;
}

// Replace mode: any earlier value of the property is overwritten.
void setProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type, std::uint8_t format,
                 std::uint32_t count, const void* data) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, type, format, count, data);
}

// WM_SIZE_HINTS is 18 words: flags at 0, minimum size at 5 and 6, minimum and maximum aspect at 11
// to 14, gravity at 17. Equal minimum and maximum aspect pin the window to the canvas's ratio.
void setSizeHints(x11::X11Connection& connection, xcb_window_t window, PixelSize canvas) {
    const Size minimum = StageWindowGeometry::sizeForCanvas(StageWindowGeometry::minimumWidth, canvas);
    std::array<std::uint32_t, 18> hints{};
    hints[0] = usPosition | usSize | minSizeHint | aspectHint | gravityHint;
    hints[5] = std::uint32_t(minimum.width);
    hints[6] = std::uint32_t(minimum.height);
    hints[11] = hints[13] = std::uint32_t(canvas.width);   // aspect numerators, min and max
    hints[12] = hints[14] = std::uint32_t(canvas.height);  // and denominators
    hints[17] = staticGravity;  // the saved corner is the content's, whatever the frame adds
    setProperty(connection.xcb(), window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, hints.size(),
                hints.data());
}

void setIdentity(x11::X11Connection& connection, xcb_window_t window, const std::string& title) {
    xcb_connection_t* c = connection.xcb();
    auto& atoms = connection.atoms();
    // WM_CLASS is instance then class, each NUL-terminated; both are the same name.
    const std::string classes = std::string(stageWindowClass) + '\0' + std::string(stageWindowClass) + '\0';
    const std::uint32_t pid = std::uint32_t(getpid());
    const std::string host = hostName();
    const xcb_atom_t protocols[] = {atoms["WM_DELETE_WINDOW"]};
    const xcb_atom_t type = atoms["_NET_WM_WINDOW_TYPE_NORMAL"];
    // Only the functions flag is set, so the decorations word is not in effect.
    const std::uint32_t motif[] = {motifFunctions, motifResize | motifMove | motifMaximize | motifClose, 0, 0, 0};
    // The title goes out both as legacy STRING and as UTF-8 _NET_WM_NAME.
    setProperty(c, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, std::uint32_t(title.size()), title.data());
    setProperty(c, window, atoms["_NET_WM_NAME"], atoms["UTF8_STRING"], 8, std::uint32_t(title.size()), title.data());
    setProperty(c, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, std::uint32_t(classes.size()), classes.data());
    setProperty(c, window, atoms["_NET_WM_PID"], XCB_ATOM_CARDINAL, 32, 1, &pid);
    setProperty(c, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8, std::uint32_t(host.size()), host.data());
    // Listing WM_DELETE_WINDOW makes the window manager send a client message on close, handled in
    // start's ClientMessage subscription, rather than killing the connection.
    setProperty(c, window, atoms["WM_PROTOCOLS"], XCB_ATOM_ATOM, 32, 1, protocols);
    setProperty(c, window, atoms["_NET_WM_WINDOW_TYPE"], XCB_ATOM_ATOM, 32, 1, &type);
    setProperty(c, window, atoms["_MOTIF_WM_HINTS"], atoms["_MOTIF_WM_HINTS"], 32, 5, motif);
}

// The window's own position is relative to its parent, which may be a manager frame, so its (0,0)
// is translated to root coordinates to get the content's corner.
std::optional<StageWindowFrame> currentFrame(x11::X11Connection& connection, xcb_window_t window) {
    xcb_connection_t* c = connection.xcb();
    const auto geometry = x11::reply(c, "GetGeometry", xcb_get_geometry(c, window), xcb_get_geometry_reply);
    const auto corner = x11::reply(c, "TranslateCoordinates",
                                   xcb_translate_coordinates(c, window, connection.root(), 0, 0),
                                   xcb_translate_coordinates_reply);
    // Either request failing, e.g. for a window already destroyed, means no frame and stop saves
    // nothing.
    if (!geometry || !corner) return std::nullopt;
    return StageWindowFrame{corner->dst_x, corner->dst_y, geometry->width, geometry->height};
}

}  // namespace

StageWindowSink::StageWindowSink(x11::X11Connection& connection, x11::EventRouter& router, Scheduler& scheduler,
                                 SettingsStore& settings, std::shared_ptr<const GlContext> gl, std::string title,
                                 std::optional<std::string> frameAutosaveName)
    : m_connection(connection),
      m_router(router),
      m_scheduler(scheduler),
      m_settings(settings),
      m_gl(std::move(gl)),
      m_title(std::move(title)),
      m_frameAutosaveName(std::move(frameAutosaveName)),
      m_alive(std::make_shared<StageWindowSink*>(this)) {}

StageWindowSink::~StageWindowSink() { stop(); }

std::optional<std::uint32_t> StageWindowSink::window() const {
    if (!m_window) return std::nullopt;
    return m_window->id;
}

void StageWindowSink::start(PixelSize canvas) {
    // A zero or negative canvas is refused before any X request.
    if (canvas.width < 1 || canvas.height < 1) {
        throw StartError(StartError::Kind::invalidCanvas, canvas, "invalid canvas " + canvas.description());
    }
    // Already started: a changed canvas reshapes the window; the same canvas does nothing.
    if (m_window) {
        if (canvas != m_canvas) reshape(canvas);
        return;
    }
    xcb_connection_t* c = m_connection.xcb();
    // The saved frame is read only when an autosave name exists; log messages name the title
    // otherwise.
    const std::optional<std::string> saved =
        m_frameAutosaveName ? m_settings.string(*m_frameAutosaveName) : std::nullopt;
    const StageWindowFrame frame =
        openingFrame(canvas, workArea(m_connection), saved, m_frameAutosaveName.value_or(m_title));

    auto window = std::make_unique<Window>();
    window->id = xcb_generate_id(c);
    window->size = {frame.width, frame.height};
    // Value order follows the mask bits: background pixel, then event mask. Structure notify
    // brings configure and destroy events, property change brings WM_STATE.
    const std::uint32_t values[] = {m_connection.screen().black_pixel,
                                    XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE |
                                        XCB_EVENT_MASK_PROPERTY_CHANGE};
    // Checked so a refusal is known at once; the frame is narrowed to the 16-bit X coordinate
    // types.
    if (const auto refused = x11::check(
            c, "CreateWindow",
            xcb_create_window_checked(c, XCB_COPY_FROM_PARENT, window->id, m_connection.root(), std::int16_t(frame.x),
                                      std::int16_t(frame.y), std::uint16_t(frame.width), std::uint16_t(frame.height),
                                      0, XCB_WINDOW_CLASS_INPUT_OUTPUT, m_connection.screen().root_visual,
                                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values))) {
        ZRLog::logger(category)->error("The Stage window could not be made: {}", refused->describe());
        throw StartError(StartError::Kind::cannotShow, canvas, refused->describe());
    }
    // Identity and hints are set before mapping so the window manager sees them at map time.
    setIdentity(m_connection, window->id, m_title);
    setSizeHints(m_connection, window->id, canvas);
    window->presenter = GlWindowPresenter::make(m_gl, window->id, window->size, category);
    // Without a presenter the window is destroyed and flushed, and m_window stays unset, so the
    // sink remains stopped.
    if (!window->presenter) {
        xcb_destroy_window(c, window->id);
        m_connection.flush();
        throw StartError(StartError::Kind::cannotShow, canvas, "the Stage window cannot show OpenGL pictures");
    }
    if (m_frameAutosaveName) {
        // insert().second is false when another started window holds the name.
        window->ownsAutosaveName = claimedNames().insert(*m_frameAutosaveName).second;
        if (!window->ownsAutosaveName) {
            ZRLog::logger(category)->error(
                "Frame autosave name {} is taken; the Stage window's frame will not be remembered",
                *m_frameAutosaveName);
        }
    }
    // The router delivers every event of a kind, so each handler compares the event's window with
    // this id.
    const xcb_window_t id = window->id;
    window->subscriptions = {
        m_router.subscribe(XCB_CLIENT_MESSAGE,
                           [this, id](const xcb_generic_event_t& event) {
                               const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
                               // A close from the window manager is deferred through requestClose
                               // instead of stopping inside the event dispatch.
                               if (message.window == id && message.format == 32 &&
                                   message.type == m_connection.atoms()["WM_PROTOCOLS"] &&
                                   message.data.data32[0] == m_connection.atoms()["WM_DELETE_WINDOW"]) {
                                   requestClose();
                               }
                           }),
        m_router.subscribe(XCB_CONFIGURE_NOTIFY,
                           [this, id](const xcb_generic_event_t& event) {
                               const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
                               // Unchanged sizes, such as pure moves, are ignored; a new size
                               // resizes the presenter and redraws the stored surface.
                               if (configure.window != id) return;
                               const PixelSize size{configure.width, configure.height};
                               if (size == m_window->size) return;
                               m_window->size = size;
                               m_window->presenter->resize(size);
                               (void)show();
                           }),
        // Whoever destroys the window, nothing is drawn into it afterwards,
        // and the engine learns so from its next present.
        m_router.subscribe(XCB_DESTROY_NOTIFY,
                           [this, id](const xcb_generic_event_t& event) {
                               const auto& destroy = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
                               if (destroy.window != id) return;
                               // m_window stays set; only the presenter learns the window is gone.
                               m_window->presenter->windowDestroyed();
                               if (onShowingChanged) onShowingChanged();
                           }),
        m_router.subscribe(XCB_EXPOSE,
                           [this, id](const xcb_generic_event_t& event) {
                               const auto& expose = reinterpret_cast<const xcb_expose_event_t&>(event);
                               // count 0 marks the last Expose of a series, so one redraw serves
                               // the whole series.
                               if (expose.window == id && expose.count == 0) (void)show();
                           }),
        m_router.subscribe(XCB_PROPERTY_NOTIFY, [this, id](const xcb_generic_event_t& event) {
            const auto& property = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            // Reacts only to WM_STATE on this window, reading its first word.
            if (property.window != id || property.atom != m_connection.atoms()["WM_STATE"]) return;
            xcb_connection_t* connection = m_connection.xcb();
            const auto state = x11::reply(connection, "GetProperty",
                                          xcb_get_property(connection, 0, id, property.atom, property.atom, 0, 1),
                                          xcb_get_property_reply);
            // The Stage window is never minimised: a minimised window shares nothing.
            if (state && xcb_get_property_value_length(state.get()) >= 4 &&
                *static_cast<const std::uint32_t*>(xcb_get_property_value(state.get())) == iconicState) {
                // Mapping an iconic window asks the window manager to return it to normal state.
                xcb_map_window(connection, id);
                m_connection.flush();
            }
        })};
    // Mapped only after the subscriptions exist, so the first Expose and ConfigureNotify are seen.
    xcb_map_window(c, id);
    m_connection.flush();
    // m_window is set only after every step that can throw, so a failed start leaves nothing
    // half-started.
    m_window = std::move(window);
    m_canvas = canvas;
    m_activity.begin(activityReason);
    ZRLog::logger(category)->info("Stage window started, canvas {}, frame {}", canvas.description(), frame.text());
}

void StageWindowSink::stop() {
    if (!m_window) return;
    // Moved out first, so window() and present report a stopped sink during teardown.
    std::unique_ptr<Window> window = std::move(m_window);
    m_canvas.reset();
    m_activity.end();
    if (window->ownsAutosaveName) {
        // The frame is read while the window still exists, and only by the holder of the name.
        if (const auto frame = currentFrame(m_connection, window->id)) {
            m_settings.setString(*m_frameAutosaveName, frame->text());
        }
        // Released so a later start can claim the name again.
        claimedNames().erase(*m_frameAutosaveName);
    }
    // The presenter's surface goes before its window.
    window->presenter.reset();
    window->shown.reset();
    xcb_destroy_window(m_connection.xcb(), window->id);
    m_connection.flush();
    ZRLog::logger(category)->info("Stage window stopped");
}

PresentResult StageWindowSink::present(const std::shared_ptr<Surface>& surface) {
    // A null surface or a stopped sink fails without touching the stored surface.
    if (!m_window || !surface) return PresentResult::failed;
    m_window->shown = surface;
    return show();
}

PresentResult StageWindowSink::show() {
    // The stored surface is drawn into the current window size, letterboxed with black bars.
    if (!m_window || !m_window->shown) return PresentResult::failed;
    const Surface& picture = *m_window->shown;
    const bool shown = m_window->presenter->present(
        m_window->shown, StageWindowGeometry::letterbox({picture.width(), picture.height()}, m_window->size), black);
    return shown ? PresentResult::shown : PresentResult::failed;
}

// Called from start only when a window exists. Keeps the current width and takes the height from
// the new canvas; the size change arrives later as a ConfigureNotify, which updates m_window->size
// and redraws.
void StageWindowSink::reshape(PixelSize canvas) {
    m_canvas = canvas;
    setSizeHints(m_connection, m_window->id, canvas);
    const Size size = StageWindowGeometry::sizeForCanvas(double(m_window->size.width), canvas);
    const std::uint32_t values[] = {std::uint32_t(size.width), std::uint32_t(size.height)};
    xcb_configure_window(m_connection.xcb(), m_window->id, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    m_connection.flush();
    ZRLog::logger(category)->info("Stage window reshaped for canvas {}", canvas.description());
}

void StageWindowSink::requestClose() {
    const xcb_window_t id = m_window->id;
    // Runs later on the scheduler. The id check stops a task queued for an earlier window from
    // closing one started since; stop runs before onClose.
    m_scheduler.post([alive = std::weak_ptr<StageWindowSink*>(m_alive), id] {
        const auto sink = alive.lock();
        if (!sink) return;
        StageWindowSink& self = **sink;
        if (!self.m_window || self.m_window->id != id) return;
        self.stop();
        if (self.onClose) self.onClose();
    });
}

void StageWindowSink::bringToFront() {
    if (!m_window) return;
    xcb_connection_t* c = m_connection.xcb();
    // Mapped in case it was unmapped, raised, then activation is requested from the window manager
    // through a _NET_ACTIVE_WINDOW message to the root.
    xcb_map_window(c, m_window->id);
    const std::uint32_t above[] = {XCB_STACK_MODE_ABOVE};
    xcb_configure_window(c, m_window->id, XCB_CONFIG_WINDOW_STACK_MODE, above);
    xcb_client_message_event_t activate{};
    activate.response_type = XCB_CLIENT_MESSAGE;
    activate.format = 32;
    activate.window = m_window->id;
    activate.type = m_connection.atoms()["_NET_ACTIVE_WINDOW"];
    activate.data.data32[0] = 1;  // from an application
    xcb_send_event(c, 0, m_connection.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&activate));
    m_connection.flush();
}

bool StageWindowSink::showsNativePixels() const {
    // True only when the window's size equals the canvas exactly.
    return m_window && m_canvas && m_window->size == *m_canvas;
}

void StageWindowSink::resizeToNativePixels() {
    // Asks for the canvas's own size, or an aspect fit into the work area when the canvas exceeds
    // it in either dimension, e.g. canvas 3840x2160 against area 1920x1040. m_window->size changes
    // only when the resulting ConfigureNotify arrives.
    if (!m_window || !m_canvas) return;
    const Area area = workArea(m_connection);
    Size size{double(m_canvas->width), double(m_canvas->height)};
    if (size.width > area.width || size.height > area.height) {
        size = StageWindowGeometry::aspectFit(*m_canvas, {double(area.width), double(area.height)});
    }
    const std::uint32_t values[] = {std::uint32_t(size.width), std::uint32_t(size.height)};
    xcb_configure_window(m_connection.xcb(), m_window->id, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    m_connection.flush();
}

}  // namespace zoriva
