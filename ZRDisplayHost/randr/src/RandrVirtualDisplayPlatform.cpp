#include "zoriva/host/RandrVirtualDisplayPlatform.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include <spdlog/fmt/fmt.h>

#include "RandrScreenState.hpp"
#include "zoriva/foundation/ZRLog.hpp"
#include "zoriva/host/RandrOurMonitors.hpp"
#include "zoriva/host/RandrSetMonitor.hpp"
#include "zoriva/x11/ServerGrab.hpp"
#include "zoriva/x11/X11Connection.hpp"

namespace zoriva::host {

namespace {

using x11::RequestError;

constexpr std::int32_t largestScreenSide = UINT16_MAX;

std::string sizeText(ScreenSize size) { return fmt::format("{}x{}", size.width, size.height); }

std::string rectText(const PixelRect& rect) {
    return fmt::format("{}x{}+{}+{}", rect.width, rect.height, rect.x, rect.y);
}

// One X connection's view of the screen: the host's thread uses the
// platform's, the watch its own.
struct Link {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;
};

class RandrVirtualDisplayPlatform final : public VirtualDisplayPlatform {
public:
    explicit RandrVirtualDisplayPlatform(const std::string& display) : m_displayName(display) {
        auto opened = x11::X11Connection::open(display);
        if (!opened.connection) {
            m_unavailable = opened.error;
            return;
        }
        m_connection = std::move(opened.connection);
        if (!m_connection->extensions().randr.usable) {
            m_unavailable = "the X server has no RandR 1.5, which virtual displays need";
            return;
        }
        const xcb_screen_t& screen = m_connection->screen();
        m_mmPerPixelX = screen.width_in_pixels > 0 ? double(screen.width_in_millimeters) / screen.width_in_pixels : 0;
        m_mmPerPixelY = screen.height_in_pixels > 0 ? double(screen.height_in_millimeters) / screen.height_in_pixels : 0;
    }

    ~RandrVirtualDisplayPlatform() override {
        stopWatch();
        const std::lock_guard lock(m_mutex);
        if (!m_region) return;
        const Link link = ownLink();
        if (const auto refused = deleteMonitor(link)) m_log->error("Could not remove the virtual display: {}", refused->describe());
        m_region.reset();
        giveBackScreen(link);
        if (m_liveMark != XCB_WINDOW_NONE) xcb_destroy_window(link.connection, m_liveMark);
        m_connection->sync();
    }

    std::optional<std::string> unavailabilityReason() override { return m_unavailable; }

    std::optional<std::string> createDisplay(const VirtualDisplayRequest& request,
                                             std::function<void()> onTerminated) override {
        if (m_unavailable) return m_unavailable;
        const std::lock_guard lock(m_mutex);
        if (m_region) return "the display was already made";
        const Link link = ownLink();
        m_name = m_connection->atoms()[monitorName(request.vendorID, request.productID, request.serialNumber)];
        if (m_name == XCB_ATOM_NONE) return "the X server refused the display's name";
        const auto lit = readLitCrtcs(link.connection, link.root);
        const auto size = readScreenSize(link.connection, link.root);
        if (!lit || !size) return "the X server did not describe its screen";
        // A monitor of this very name is one a killed host left behind.
        (void)deleteMonitor(link);
        m_former = naturalSize(link).value_or(*size);
        m_mm = {std::uint32_t(std::lround(std::max(request.mmWidth, 0.0))),
                std::uint32_t(std::lround(std::max(request.mmHeight, 0.0)))};
        const PixelRect region = firstRegion(*lit, request);
        if (auto failure = growFor(link, region)) return failure;
        if (const auto refused = addMonitor(link, region)) {
            giveBackScreen(link);
            return "the X server refused the monitor: " + refused->describe();
        }
        m_region = region;
        markLive(link, request);
        m_onTerminated = std::move(onTerminated);
        startWatch();
        return std::nullopt;
    }

    std::uint32_t displayID() override { return m_name; }

    std::uint32_t pixelWidth() override {
        const auto shown = shownMonitor();
        return shown ? std::uint32_t(shown->rect.width) : 0;
    }

    std::uint32_t pixelHeight() override {
        const auto shown = shownMonitor();
        return shown ? std::uint32_t(shown->rect.height) : 0;
    }

    bool isOnline(std::uint32_t display) override { return isOurs(display) && shownMonitor().has_value(); }

    Rect bounds(std::uint32_t display) override {
        if (!isOurs(display)) return {};
        const auto shown = shownMonitor();
        if (!shown) return {};
        const PixelRect& r = shown->rect;
        return {double(r.x), double(r.y), double(r.width), double(r.height)};
    }

    // A real monitor lighting any of the region would show the Stage to the
    // presenter's audience in the room and to anyone sharing that monitor.
    bool isMirrored(std::uint32_t display) override {
        if (!isOurs(display)) return false;
        const std::lock_guard lock(m_mutex);
        if (!m_region) return false;
        const auto lit = readLitCrtcs(m_connection->xcb(), m_connection->root());
        if (!lit) return false;
        for (const PixelRect& crtc : *lit) {
            if (crtc.intersection(*m_region)) return true;
        }
        return false;
    }

    std::int32_t beginConfiguration() override {
        const std::lock_guard lock(m_mutex);
        m_pending.reset();
        return 0;
    }

    std::int32_t configureOrigin(std::uint32_t display, std::int32_t x, std::int32_t y) override {
        const std::lock_guard lock(m_mutex);
        if (!isOurs(display) || !m_region) return XCB_MATCH;
        // The framebuffer starts at the origin; nothing left of or above it is shown.
        if (x < 0 || y < 0) return XCB_VALUE;
        m_pending = PixelRect{x, y, m_region->width, m_region->height};
        return 0;
    }

    std::int32_t completeConfiguration() override {
        const std::lock_guard lock(m_mutex);
        if (!m_pending || !m_region) return 0;
        const PixelRect wanted = *m_pending;
        m_pending.reset();
        if (wanted == *m_region) return 0;
        return moveTo(ownLink(), wanted);
    }

    void cancelConfiguration() override {
        const std::lock_guard lock(m_mutex);
        m_pending.reset();
    }

private:
    Link ownLink() const { return {m_connection->xcb(), m_connection->root()}; }

    bool isOurs(std::uint32_t display) const { return m_connection && display != 0 && display == m_name; }

    std::optional<RandrMonitor> shownMonitor() {
        if (!m_connection || m_name == XCB_ATOM_NONE) return std::nullopt;
        const std::lock_guard lock(m_mutex);
        const auto monitors = readMonitors(m_connection->xcb(), m_connection->root());
        if (!monitors) return std::nullopt;
        for (const RandrMonitor& monitor : *monitors) {
            if (monitor.name == m_name) return monitor;
        }
        return std::nullopt;
    }

    // Off the bottom-right corner of everything real monitors light, so it
    // shares no edge with any of them.
    static PixelRect firstRegion(const std::vector<PixelRect>& lit, const VirtualDisplayRequest& request) {
        const ScreenSize extent = screenSizeHolding({}, lit);
        return {extent.width, extent.height, std::int32_t(request.width), std::int32_t(request.height)};
    }

    // The rectangles that must stay inside the framebuffer besides ours:
    // what real monitors light and every other client's monitor.
    std::optional<std::vector<PixelRect>> othersShown(const Link& link) const {
        auto shown = readLitCrtcs(link.connection, link.root);
        const auto monitors = readMonitors(link.connection, link.root);
        if (!shown || !monitors) return std::nullopt;
        for (const RandrMonitor& monitor : *monitors) {
            if (monitor.name != m_name) shown->push_back(monitor.rect);
        }
        return shown;
    }

    // The size the desk needs without any display of ours: what real
    // monitors light and every other client's monitor. Not the screen's size
    // as found, which a killed host, or one still giving its room back, left
    // grown. None when nothing is shown.
    std::optional<ScreenSize> naturalSize(const Link& link) const {
        auto shown = readLitCrtcs(link.connection, link.root);
        const auto monitors = readMonitors(link.connection, link.root);
        if (!shown || !monitors) return std::nullopt;
        for (const RandrMonitor& monitor : *monitors) {
            if (!isOurMonitorName(atomName(link.connection, monitor.name))) shown->push_back(monitor.rect);
        }
        const ScreenSize size = screenSizeHolding({}, *shown);
        if (size.width <= 0 || size.height <= 0) return std::nullopt;
        return size;
    }

    // The screen is ours to size while it is the size we last gave it, or
    // found it large enough at; otherwise someone else chose it, and it is
    // only ever grown.
    std::optional<ScreenSize> sizeFor(const Link& link, const std::optional<PixelRect>& region) const {
        auto shown = othersShown(link);
        const auto size = readScreenSize(link.connection, link.root);
        if (!shown || !size) return std::nullopt;
        if (region) shown->push_back(*region);
        const ScreenSize floor = m_setSize == *size ? m_former : *size;
        return screenSizeHolding(floor, *shown);
    }

    std::optional<std::string> growFor(const Link& link, const PixelRect& region) {
        const auto target = sizeFor(link, region);
        if (!target) return "the X server did not describe its screen";
        if (const auto refused = resizeScreen(link, *target)) {
            return fmt::format("the X server refused to make the screen {}: {}", sizeText(*target), refused->describe());
        }
        return std::nullopt;
    }

    // Sets the screen to `size` unless it already is; physical size keeps
    // the screen's first resolution.
    std::optional<RequestError> resizeScreen(const Link& link, ScreenSize size) {
        const auto current = readScreenSize(link.connection, link.root);
        if (current == size) {
            m_setSize = size;
            return std::nullopt;
        }
        if (size.width > largestScreenSide || size.height > largestScreenSide) {
            return RequestError{.request = "RRSetScreenSize", .code = XCB_VALUE};
        }
        const auto refused = x11::check(
            link.connection, "RRSetScreenSize",
            xcb_randr_set_screen_size_checked(link.connection, link.root, std::uint16_t(size.width),
                                              std::uint16_t(size.height),
                                              std::uint32_t(std::lround(size.width * m_mmPerPixelX)),
                                              std::uint32_t(std::lround(size.height * m_mmPerPixelY))));
        if (!refused) m_setSize = size;
        return refused;
    }

    // Only shrinks, to what the others shown and the desk before us need:
    // whoever resized the screen since, the room for our display is ours to give.
    void giveBackScreen(const Link& link) {
        const auto size = readScreenSize(link.connection, link.root);
        const auto shown = othersShown(link);
        if (!size || !shown) return;
        const ScreenSize needed = screenSizeHolding(m_former, *shown);
        const ScreenSize target{std::min(needed.width, size->width), std::min(needed.height, size->height)};
        if (target == *size) return;
        if (const auto refused = resizeScreen(link, target)) {
            m_log->error("Could not give the screen back its size {}: {}", sizeText(target), refused->describe());
        }
    }

    std::optional<RequestError> addMonitor(const Link& link, const PixelRect& region) {
        xcb_randr_monitor_info_t info{};
        info.name = m_name;
        info.x = std::int16_t(region.x);
        info.y = std::int16_t(region.y);
        info.width = std::uint16_t(region.width);
        info.height = std::uint16_t(region.height);
        info.width_in_millimeters = m_mm.width;
        info.height_in_millimeters = m_mm.height;
        return x11::check(link.connection, "RRSetMonitor", sendSetMonitor(link.connection, link.root, info));
    }

    // Owns the monitor's live mark through a window no one sees, so the
    // application's clean-up of stale monitors leaves this one alone.
    void markLive(const Link& link, const VirtualDisplayRequest& request) {
        const xcb_atom_t mark =
            m_connection->atoms()[liveMarkName(monitorName(request.vendorID, request.productID, request.serialNumber))];
        m_liveMark = xcb_generate_id(link.connection);
        const auto refused = x11::check(
            link.connection, "CreateWindow",
            xcb_create_window_checked(link.connection, XCB_COPY_FROM_PARENT, m_liveMark, link.root, -1, -1, 1, 1, 0,
                                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr));
        if (refused || mark == XCB_ATOM_NONE) {
            m_liveMark = XCB_WINDOW_NONE;
            m_log->error("Could not mark the virtual display as shown; a second Zoriva could take it");
            return;
        }
        xcb_set_selection_owner(link.connection, m_liveMark, mark, XCB_CURRENT_TIME);
        m_connection->sync();
    }

    std::optional<RequestError> deleteMonitor(const Link& link) {
        return x11::check(link.connection, "RRDeleteMonitor",
                          xcb_randr_delete_monitor_checked(link.connection, link.root, m_name));
    }

    std::int32_t moveTo(const Link& link, const PixelRect& wanted) {
        if (wanted.x + std::int64_t(wanted.width) > largestScreenSide ||
            wanted.y + std::int64_t(wanted.height) > largestScreenSide) {
            return XCB_VALUE;
        }
        const PixelRect old = *m_region;
        // A meeting client that saw the monitor gone between the two steps would stop sharing it.
        const x11::ServerGrab grab(link.connection);
        (void)deleteMonitor(link);
        if (const auto failure = growFor(link, wanted)) {
            m_log->error("Could not move the virtual display to {}: {}", rectText(wanted), *failure);
            (void)addMonitor(link, old);
            return XCB_VALUE;
        }
        if (const auto refused = addMonitor(link, wanted)) {
            m_log->error("Could not move the virtual display to {}: {}", rectText(wanted), refused->describe());
            (void)addMonitor(link, old);
            return refused->code;
        }
        m_region = wanted;
        return 0;
    }

    void startWatch() {
        auto opened = x11::X11Connection::open(m_displayName);
        if (!opened.connection || pipe2(m_stop, O_CLOEXEC) != 0) {
            m_log->error("The virtual display's screen cannot be watched: {}",
                         opened.connection ? "no pipe" : opened.error);
            return;
        }
        m_watch = std::thread([this, connection = std::move(opened.connection)] { watch(*connection); });
    }

    void stopWatch() {
        if (!m_watch.joinable()) return;
        (void)!write(m_stop[1], "x", 1);
        m_watch.join();
        close(m_stop[0]);
        close(m_stop[1]);
    }

    void watch(x11::X11Connection& connection) {
        xcb_connection_t* c = connection.xcb();
        (void)connection.selectRootEvents(XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        xcb_randr_select_input(c, connection.root(), XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE);
        connection.flush();
        pollfd ready[2] = {{connection.fileDescriptor(), POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        bool changed = true;  // anything may have happened before the selection took effect
        for (;;) {
            while (const x11::Owned<xcb_generic_event_t> event{xcb_poll_for_event(c)}) changed = true;
            if (connection.isBroken()) {
                m_log->error("The X server went away; the virtual display went with it");
                m_onTerminated();
                return;
            }
            if (changed) {
                changed = false;
                if (!recheck({c, connection.root()})) return;
                // Events that came in with the recheck's replies wait in the queue, not on the socket.
                continue;
            }
            if (poll(ready, 2, -1) < 0 && errno != EINTR) return;
            if (ready[1].revents != 0) return;
        }
    }

    // After any change of the screen or its monitors: false once the display
    // is gone for good.
    bool recheck(const Link& link) {
        std::unique_lock lock(m_mutex);
        if (!m_region) return true;
        const auto monitors = readMonitors(link.connection, link.root);
        const auto size = readScreenSize(link.connection, link.root);
        if (!monitors || !size) return true;
        const bool present = std::any_of(monitors->begin(), monitors->end(),
                                         [this](const RandrMonitor& monitor) { return monitor.name == m_name; });
        if (!present) {
            m_log->error("Another client removed the virtual display");
            m_region.reset();
            giveBackScreen(link);
            lock.unlock();
            m_onTerminated();
            return false;
        }
        if (!holds(*size, *m_region)) regrow(link, *size);
        return true;
    }

    void regrow(const Link& link, ScreenSize shrunk) {
        const x11::ServerGrab grab(link.connection);
        if (const auto failure = growFor(link, *m_region)) {
            m_log->error("The screen shrank to {} and could not be grown back: {}", sizeText(shrunk), *failure);
            return;
        }
        // Shares of a monitor that left the framebuffer stay frozen until it is made again.
        (void)deleteMonitor(link);
        if (const auto refused = addMonitor(link, *m_region)) {
            m_log->error("The virtual display could not be made again: {}", refused->describe());
            return;
        }
        m_log->info("The screen shrank to {}; grew it back for the virtual display", sizeText(shrunk));
    }

    std::shared_ptr<spdlog::logger> m_log = ZRLog::logger("sinks.display");
    std::string m_displayName;
    std::optional<std::string> m_unavailable;
    std::unique_ptr<x11::X11Connection> m_connection;
    double m_mmPerPixelX = 0;
    double m_mmPerPixelY = 0;

    // Shared with the watch thread.
    std::mutex m_mutex;
    xcb_atom_t m_name = XCB_ATOM_NONE;
    std::optional<PixelRect> m_region;   // the monitor while it is ours to keep
    xcb_window_t m_liveMark = XCB_WINDOW_NONE;  // owns the monitor's live mark
    std::optional<PixelRect> m_pending;  // an origin configured and not yet applied
    struct {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
    } m_mm;
    ScreenSize m_former{};                // what the desk needed without any display of ours
    std::optional<ScreenSize> m_setSize;  // the size the host last gave the screen
    std::function<void()> m_onTerminated;

    std::thread m_watch;
    int m_stop[2] = {-1, -1};
};

}  // namespace

std::unique_ptr<VirtualDisplayPlatform> makeRandrVirtualDisplayPlatform(const std::string& display) {
    return std::make_unique<RandrVirtualDisplayPlatform>(display);
}

}  // namespace zoriva::host
