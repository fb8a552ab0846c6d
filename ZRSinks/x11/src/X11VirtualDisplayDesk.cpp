/*
 * Exposes the X server's RandR monitors as a desk of physical and virtual displays. monitors reads
 * RRGetMonitors; a monitor with outputs counts as physical, while one with no outputs and a name
 * of ourPrefix plus eight upper-case hex digits counts as one of its own displays, identified by
 * its name atom and that serial. Atom names are cached in m_names. The desk also deletes stale
 * monitors, shrinks the screen back to what the remaining monitors need, and reports RandR and
 * root changes through a watch; cover windows, the window list and the pointer fence are handed to
 * their own helpers.
 */
#include "zoriva/sinks/X11VirtualDisplayDesk.hpp"

#include <xcb/randr.h>

#include <algorithm>
#include <cmath>

#include "zoriva/host/RandrOurMonitors.hpp"
#include "zoriva/host/ScreenGrowth.hpp"

#include "X11CoverWindow.hpp"
#include "X11WindowList.hpp"
#include "zoriva/foundation/ZRLog.hpp"
#include "zoriva/x11/XReply.hpp"

namespace zoriva {

namespace {

// Own monitor names are this prefix followed by the serial.
constexpr std::string_view ourPrefix = "ZORIVA-5A52-5631-";
constexpr std::size_t serialDigits = 8;
// The RandR notifications watch selects on the root.
constexpr std::uint16_t randrChanges = XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                       XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE | XCB_RANDR_NOTIFY_MASK_OUTPUT_PROPERTY;

// The serial of one of our monitor names: eight upper-case hex digits.
std::optional<std::uint32_t> ourSerial(std::string_view name) {
    if (!name.starts_with(ourPrefix)) return std::nullopt;
    const std::string_view digits = name.substr(ourPrefix.size());
    if (digits.size() != serialDigits) return std::nullopt;
    std::uint32_t serial = 0;
    for (const char digit : digits) {
        const int value = digit >= '0' && digit <= '9' ? digit - '0' : digit >= 'A' && digit <= 'F' ? digit - 'A' + 10 : -1;
        if (value < 0) return std::nullopt;
        serial = serial << 4 | std::uint32_t(value);
    }
    return serial;
}

bool sharesArea(const Rect& a, const Rect& b) { return a.intersection(b).has_value(); }

// Holds the router subscriptions made by watch.
class X11Watch final : public VirtualDisplayDesk::Watch {
public:
    std::vector<x11::EventRouter::Subscription> subscriptions;
};

}  // namespace

X11VirtualDisplayDesk::X11VirtualDisplayDesk(x11::X11Connection& connection, x11::EventRouter& router,
                                             std::shared_ptr<const GlContext> glContext)
    : m_connection(connection), m_router(router), m_glContext(std::move(glContext)) {}

std::optional<std::string> X11VirtualDisplayDesk::unavailabilityReason() {
    // RandR counts as usable only when the connection's extension check says so.
    if (!m_connection.extensions().randr.usable) return "the X server has no RandR 1.5, which virtual displays need";
    return std::nullopt;
}

// Empty when RandR is unusable or the request fails. The 1 asks for active monitors only. Each
// Monitor keeps its name atom, rectangle, primary flag and output list.
std::vector<X11VirtualDisplayDesk::Monitor> X11VirtualDisplayDesk::monitors() {
    xcb_connection_t* c = m_connection.xcb();
    if (!m_connection.extensions().randr.usable) return {};
    const auto answer = x11::reply(c, "RRGetMonitors", xcb_randr_get_monitors(c, m_connection.root(), 1),
                                   xcb_randr_get_monitors_reply);
    if (!answer) return {};
    std::vector<Monitor> found;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(answer.get()); it.rem > 0;
         xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t& info = *it.data;
        const xcb_randr_output_t* outputs = xcb_randr_monitor_info_outputs(&info);
        found.push_back({info.name,
                         {double(info.x), double(info.y), double(info.width), double(info.height)},
                         info.primary != 0,
                         {outputs, outputs + xcb_randr_monitor_info_outputs_length(&info)}});
    }
    return found;
}

// Answers repeated lookups from m_names without a round trip.
const std::string& X11VirtualDisplayDesk::nameOf(xcb_atom_t atom) {
    if (const auto known = m_names.find(atom); known != m_names.end()) return known->second;
    xcb_connection_t* c = m_connection.xcb();
    const auto answer = x11::reply(c, "GetAtomName", xcb_get_atom_name(c, atom), xcb_get_atom_name_reply);
    // A name the server would not give is asked for again next time.
    static const std::string unknown;
    // Failures are not cached, so the next call asks the server again.
    if (!answer) return unknown;
    return m_names[atom] = std::string(xcb_get_atom_name_name(answer.get()),
                                       std::size_t(xcb_get_atom_name_name_length(answer.get())));
}

std::optional<OwnDisplay> X11VirtualDisplayDesk::own(const Monitor& monitor) {
    // A monitor with any output is a physical display, never one of ours.
    if (!monitor.outputs.empty()) return std::nullopt;
    const auto serial = ourSerial(nameOf(monitor.name));
    if (!serial) return std::nullopt;
    return OwnDisplay{monitor.name, *serial, monitor.rect};
}

std::vector<DeskDisplay> X11VirtualDisplayDesk::physicalDisplays() {
    std::vector<DeskDisplay> displays;
    for (const Monitor& monitor : monitors()) {
        if (monitor.outputs.empty()) continue;
        // The first output's id names the display; sorting by id gives a stable order across
        // calls.
        displays.push_back({monitor.outputs.front(), monitor.rect, monitor.primary});
    }
    std::sort(displays.begin(), displays.end(),
              [](const DeskDisplay& a, const DeskDisplay& b) { return a.id < b.id; });
    return displays;
}

std::vector<OwnDisplay> X11VirtualDisplayDesk::ownDisplays() {
    std::vector<OwnDisplay> displays;
    for (const Monitor& monitor : monitors()) {
        if (auto display = own(monitor)) displays.push_back(*display);
    }
    return displays;
}

// A real monitor lighting any of the display shows the Stage in the room
// and covers part of that monitor with the cover window.
bool X11VirtualDisplayDesk::isMirrored(std::uint32_t id) {
    const auto all = monitors();
    const auto ours = std::find_if(all.begin(), all.end(), [&](const Monitor& m) { return m.name == id; });
    if (ours == all.end()) return false;
    return std::any_of(all.begin(), all.end(), [&](const Monitor& monitor) {
        return !monitor.outputs.empty() && sharesArea(monitor.rect, ours->rect);
    });
}

// A monitor is shown only as far as the framebuffer reaches.
std::optional<Rect> X11VirtualDisplayDesk::screenFrame(std::uint32_t id) {
    xcb_connection_t* c = m_connection.xcb();
    const auto root = x11::reply(c, "GetGeometry", xcb_get_geometry(c, m_connection.root()), xcb_get_geometry_reply);
    if (!root) return std::nullopt;
    for (const Monitor& monitor : monitors()) {
        if (monitor.name != id || !own(monitor)) continue;
        const Rect& rect = monitor.rect;
        if (rect.minX() < 0 || rect.minY() < 0 || rect.maxX() > root->width || rect.maxY() > root->height) {
            return std::nullopt;
        }
        return rect;
    }
    return std::nullopt;
}

void X11VirtualDisplayDesk::removeStaleDisplay(std::uint32_t id) {
    xcb_connection_t* c = m_connection.xcb();
    const auto log = ZRLog::logger("sinks.display");
    // Checked so a refusal can be logged with its reason.
    if (const auto refused = x11::check(c, "RRDeleteMonitor", xcb_randr_delete_monitor_checked(c, m_connection.root(), id))) {
        log->error("Could not remove the stale virtual display {}: {}", nameOf(id), refused->describe());
        return;
    }
    log->info("Removed the stale virtual display {}", nameOf(id));
}

// The result of host::removeStaleMonitors is not used.
void X11VirtualDisplayDesk::removeUnservedDisplays() { (void)host::removeStaleMonitors(m_connection); }

// Not checked: the request goes out ahead of the cover's destruction, and a
// display already gone needs no removing.
void X11VirtualDisplayDesk::withdrawDisplay(std::uint32_t id) {
    xcb_randr_delete_monitor(m_connection.xcb(), m_connection.root(), id);
    m_connection.flush();
}

// Physical size keeps the screen's resolution, as the host's growth did.
void X11VirtualDisplayDesk::giveBackRoom() {
    xcb_connection_t* c = m_connection.xcb();
    const auto root = x11::reply(c, "GetGeometry", xcb_get_geometry(c, m_connection.root()), xcb_get_geometry_reply);
    if (!root) return;
    std::vector<PixelRect> shown;
    for (const Monitor& monitor : monitors()) {
        const Rect& r = monitor.rect;
        shown.push_back({std::int32_t(r.x), std::int32_t(r.y), std::int32_t(r.width), std::int32_t(r.height)});
    }
    // The size host::screenSizeHolding works out for all current monitor rectangles.
    const host::ScreenSize needed = host::screenSizeHolding({}, shown);
    if (needed.width <= 0 || needed.height <= 0) return;
    // The screen only shrinks: each side is capped at its current size, and an unchanged size
    // sends no request.
    const host::ScreenSize target{std::min<std::int32_t>(needed.width, root->width),
                                  std::min<std::int32_t>(needed.height, root->height)};
    if (target.width == root->width && target.height == root->height) return;
    const xcb_screen_t& screen = m_connection.screen();
    // Millimetres per pixel, with the divisor kept at least 1. E.g. 508 mm over 1920 px is about
    // 0.2646, so a 1600 px target gets 423 mm.
    const double mmPerPixelX = double(screen.width_in_millimeters) / std::max<int>(1, screen.width_in_pixels);
    const double mmPerPixelY = double(screen.height_in_millimeters) / std::max<int>(1, screen.height_in_pixels);
    const auto refused = x11::check(
        c, "RRSetScreenSize",
        xcb_randr_set_screen_size_checked(c, m_connection.root(), std::uint16_t(target.width), std::uint16_t(target.height),
                                          std::uint32_t(std::lround(target.width * mmPerPixelX)),
                                          std::uint32_t(std::lround(target.height * mmPerPixelY))));
    const auto log = ZRLog::logger("sinks.display");
    if (refused) {
        log->error("Could not give the screen back its size {}x{}: {}", target.width, target.height, refused->describe());
        return;
    }
    log->info("Gave the screen back its size {}x{}", target.width, target.height);
}

std::unique_ptr<VirtualDisplayDesk::Watch> X11VirtualDisplayDesk::watch(std::function<void()> changed) {
    auto watch = std::make_unique<X11Watch>();
    const x11::ExtensionInfo& randr = m_connection.extensions().randr;
    const auto log = ZRLog::logger("sinks.display");
    // Root structure events report screen resizes; a refusal is logged and the watch still
    // continues.
    if (const auto error = m_connection.selectRootEvents(XCB_EVENT_MASK_STRUCTURE_NOTIFY)) {
        log->error("Cannot watch the screen for the virtual display: {}", error->describe());
    }
    const xcb_window_t root = m_connection.root();
    watch->subscriptions.push_back(m_router.subscribe(XCB_CONFIGURE_NOTIFY, [root, changed](const xcb_generic_event_t& event) {
        if (reinterpret_cast<const xcb_configure_notify_event_t&>(event).window == root) changed();
    }));
    // Without RandR only root configure events are watched.
    if (!randr.usable) return watch;
    xcb_connection_t* c = m_connection.xcb();
    if (const auto error = x11::check(c, "RRSelectInput", xcb_randr_select_input_checked(c, root, randrChanges))) {
        log->error("Cannot watch the displays for the virtual display: {}", error->describe());
    }
    const auto notice = [changed](const xcb_generic_event_t&) { changed(); };
    // RandR event codes are offsets from the extension's first event number.
    watch->subscriptions.push_back(m_router.subscribe(randr.firstEvent + XCB_RANDR_SCREEN_CHANGE_NOTIFY, notice));
    watch->subscriptions.push_back(m_router.subscribe(randr.firstEvent + XCB_RANDR_NOTIFY, notice));
    return watch;
}

std::unique_ptr<CoverWindow> X11VirtualDisplayDesk::makeCoverWindow(const std::string& title, const Rect& frame) {
    return std::make_unique<X11CoverWindow>(m_connection, m_router, m_glContext, title, frame);
}

std::vector<DisplayParking::WindowRecord> X11VirtualDisplayDesk::windowList() {
    return readWindowList(m_connection);
}

bool X11VirtualDisplayDesk::fencePointer(const Rect& region, const std::vector<Rect>& realFrames) {
    return m_fence.raise(region, realFrames);
}

}  // namespace zoriva
