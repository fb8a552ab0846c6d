/*
 * Starts a private X server through DeskServer and drives it as a fake desk of monitors over one
 * XCB connection. Each monitor slot maps to a DUMMYn output and its first CRTC, found once at
 * start-up. Every layout change copies m_monitors into a wanted Layout, edits it and hands it to
 * apply, which sizes the screen, reprograms only the slots that differ, sets the primary output
 * and makes a round trip. Test windows, XTest input and an optional Openbox start use the same
 * connection; failed requests throw runtime_error, and waitFor polls events until a predicate
 * matches or a deadline passes.
 */
#include "zoriva/x11/testing/HeadlessDesk.hpp"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include <spdlog/fmt/fmt.h>
#include <xcb/xtest.h>

#include "DeskServer.hpp"
#include "zoriva/x11/XReply.hpp"

namespace zoriva::x11::testing {

namespace {

constexpr auto eventTimeout = std::chrono::seconds(10);
// Reports physical size at 96 pixels an inch: a 1920-pixel-wide screen is given as 508 mm.
constexpr double millimetresPerPixel = 25.4 / 96;

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

void throwIf(const std::optional<RequestError>& error) {
    if (error) fail(error->describe());
}

template <class T>
const T& require(const Result<T>& answer) {
    if (!answer) fail(answer.error().describe());
    return *answer;
}

// Blanking chosen so that the dot clock gives `refreshHz` to the microhertz.
xcb_randr_mode_info_t modeLine(const DeskMonitor& monitor, xcb_randr_mode_t id = 0) {
    // Fixed blanking of 160 columns and 40 lines: 1920×1080 at 60 Hz gives htotal 2080, vtotal
    // 1120 and a dot clock of 2080 × 1120 × 60 = 139,776,000 Hz.
    const std::uint16_t htotal = monitor.width + 160;
    const std::uint16_t vtotal = monitor.height + 40;
    return {.id = id,
            .width = monitor.width,
            .height = monitor.height,
            .dot_clock = static_cast<std::uint32_t>(double(htotal) * vtotal * monitor.refreshHz + 0.5),
            .hsync_start = static_cast<std::uint16_t>(monitor.width + 48),
            .hsync_end = static_cast<std::uint16_t>(monitor.width + 80),
            .htotal = htotal,
            .hskew = 0,
            .vsync_start = static_cast<std::uint16_t>(monitor.height + 3),
            .vsync_end = static_cast<std::uint16_t>(monitor.height + 8),
            .vtotal = vtotal,
            .name_len = 0,
            .mode_flags = XCB_RANDR_MODE_FLAG_HSYNC_POSITIVE | XCB_RANDR_MODE_FLAG_VSYNC_POSITIVE};
}

std::string modeName(const DeskMonitor& monitor) {
    return fmt::format("desk-{}x{}@{:.3f}", monitor.width, monitor.height, monitor.refreshHz);
}

// The server starts with DUMMY0 lit at 1024×768 on a mode of its own; no
// wanted monitor equals this, so the first layout replaces it.
constexpr DeskMonitor serverStart{.width = 1024, .height = 768, .refreshHz = 0};

}  // namespace

// The tile is 2 × cell pixels square; with cell 4 it is 8×8, and pixel (5, 2) gets second because
// 5/4 + 2/4 = 1 is odd.
Pattern Pattern::checkerboard(std::uint16_t cell, std::uint32_t first, std::uint32_t second) {
    Pattern made{.width = static_cast<std::uint16_t>(2 * cell), .height = static_cast<std::uint16_t>(2 * cell)};
    made.pixels.resize(std::size_t{made.width} * made.height);
    for (int y = 0; y < made.height; ++y) {
        for (int x = 0; x < made.width; ++x) {
            made.pixels[std::size_t(y) * made.width + x] = ((x / cell + y / cell) % 2 == 0) ? first : second;
        }
    }
    return made;
}

std::uint32_t Pattern::at(std::int32_t x, std::int32_t y) const {
    // Wraps any coordinate, negatives included, into the tile: x = -1 with width 8 gives ((-1 % 8)
    // + 8) % 8 = 7.
    const std::int32_t column = ((x % width) + width) % width;
    const std::int32_t row = ((y % height) + height) % height;
    return pixels[std::size_t(row) * width + column];
}

// Order matters here: outputs must be known before the first layout, and slot 0 is seeded with the
// server's starting monitor so apply sees it as changed and replaces or switches it off.
HeadlessDesk::HeadlessDesk(DeskOptions options) : m_server(std::make_unique<DeskServer>(options.withoutExtensions)) {
    m_connection.reset(xcb_connect(m_server->display().c_str(), nullptr));
    if (xcb_connection_has_error(m_connection.get())) fail("Cannot connect to the desk " + display());
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection.get())).data->root;
    xcb_connection_t* c = m_connection.get();
    require(reply(c, "RRQueryVersion", xcb_randr_query_version(c, 1, 5), xcb_randr_query_version_reply));
    findOutputs();

    if (options.monitors.size() > slotCount) fail("A desk has at most 16 monitors");
    // Its refresh rate of 0 differs from any wanted monitor's, so the first apply always
    // reconfigures slot 0, turning it off when no monitor is wanted there.
    m_monitors[0] = serverStart;
    Layout wanted{};
    // Slots past the given monitors stay empty in wanted; a monitor list longer than the slots is
    // already rejected above.
    std::copy(options.monitors.begin(), options.monitors.end(), wanted.begin());
    apply(wanted);
    if (options.windowManager) startWindowManager();

    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    // XDG_RUNTIME_DIR is only set when absent, and m_setRuntimeDir records that this desk did it.
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
        setenv("XDG_RUNTIME_DIR", m_server->runtimeDirectory().c_str(), 1);
        m_setRuntimeDir = true;
    }
}

// Unsets the variable only when this desk set it and it still names this server's runtime
// directory, so a value changed since is left alone.
HeadlessDesk::~HeadlessDesk() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (m_setRuntimeDir && runtime != nullptr && m_server->runtimeDirectory() == runtime) {
        unsetenv("XDG_RUNTIME_DIR");
    }
}

const std::string& HeadlessDesk::display() const { return m_server->display(); }

std::string HeadlessDesk::directory() const { return m_server->directory().string(); }

// The full probe (not the "current" one) makes the driver look at its
// outputs once, so its burst of events happens here.
void HeadlessDesk::findOutputs() {
    xcb_connection_t* c = m_connection.get();
    const auto resources = reply(c, "RRGetScreenResources", xcb_randr_get_screen_resources(c, m_root),
                                 xcb_randr_get_screen_resources_reply);
    const auto* outputs = xcb_randr_get_screen_resources_outputs(&require(resources));
    // require on the line above has already thrown on a failed reply, so get() is non-null here.
    const int count = xcb_randr_get_screen_resources_outputs_length(resources.get());
    for (int i = 0; i < count; ++i) {
        const auto info = reply(c, "RRGetOutputInfo",
                                xcb_randr_get_output_info(c, outputs[i], resources->config_timestamp),
                                xcb_randr_get_output_info_reply);
        const std::string_view name(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(&require(info))),
                                    xcb_randr_get_output_info_name_length(info.get()));
        int slot = -1;
        // Outputs whose names do not parse as DUMMY followed by a slot number in range are
        // skipped; DUMMY3 fills slot 3.
        if (std::sscanf(std::string(name).c_str(), "DUMMY%d", &slot) != 1 || slot < 0 || slot >= slotCount) continue;
        if (xcb_randr_get_output_info_crtcs_length(info.get()) < 1) fail(fmt::format("{} has no CRTC", name));
        m_outputs[slot] = {.output = outputs[i], .crtc = xcb_randr_get_output_info_crtcs(info.get())[0]};
    }
    // A zero output id marks a slot no output filled, and every slot must be filled.
    for (const Slot& slot : m_outputs) {
        if (slot.output == 0) fail("The dummy driver did not offer 16 outputs");
    }
}

// Returns an edited copy of the layout and leaves m_monitors alone; at() bounds-checks the slot,
// and an empty slot throws before change runs.
HeadlessDesk::Layout HeadlessDesk::changed(int slot, const std::function<void(DeskMonitor&)>& change) const {
    Layout wanted = m_monitors;
    if (!wanted.at(slot)) fail(fmt::format("Slot {} is not plugged", slot));
    change(*wanted[slot]);
    return wanted;
}

void HeadlessDesk::plug(int slot, DeskMonitor monitor) {
    Layout wanted = m_monitors;
    wanted.at(slot) = monitor;
    // Keeps at most one monitor marked primary when the new one claims it; a non-primary monitor
    // leaves other flags as they were.
    if (monitor.primary) {
        for (int other = 0; other < slotCount; ++other) {
            if (other != slot && wanted[other]) wanted[other]->primary = false;
        }
    }
    apply(wanted);
}

void HeadlessDesk::unplug(int slot) {
    Layout wanted = m_monitors;
    wanted.at(slot).reset();
    apply(wanted);
}

void HeadlessDesk::move(int slot, std::int32_t x, std::int32_t y) {
    apply(changed(slot, [&](DeskMonitor& monitor) {
        monitor.x = x;
        monitor.y = y;
    }));
}

void HeadlessDesk::resize(int slot, std::uint16_t width, std::uint16_t height, double refreshHz) {
    apply(changed(slot, [&](DeskMonitor& monitor) {
        monitor.width = width;
        monitor.height = height;
        monitor.refreshHz = refreshHz;
    }));
}

void HeadlessDesk::rotate(int slot) {
    // Only width and height are swapped; apply always programs ROTATE_0, so this yields a portrait
    // mode rather than a RandR rotation.
    apply(changed(slot, [](DeskMonitor& monitor) { std::swap(monitor.width, monitor.height); }));
}

// The copy takes the source's position, size and rate, so both CRTCs show the same screen area;
// only the source keeps any primary flag.
void HeadlessDesk::mirror(int slot, int source) {
    const std::optional<DeskMonitor> shown = m_monitors.at(source);
    if (!shown) fail(fmt::format("Slot {} is not plugged", source));
    Layout wanted = m_monitors;
    wanted.at(slot) = *shown;
    wanted[slot]->primary = false;
    apply(wanted);
}

void HeadlessDesk::setPrimary(int slot) {
    Layout wanted = m_monitors;
    if (!wanted.at(slot)) fail(fmt::format("Slot {} is not plugged", slot));
    for (int other = 0; other < slotCount; ++other) {
        if (wanted[other]) wanted[other]->primary = other == slot;
    }
    apply(wanted);
}

// Grows the screen first so that every CRTC fits while they move, then
// shrinks it to the monitors' bounding box.
void HeadlessDesk::apply(const Layout& wanted) {
    // Example: monitors 1920×1080 at (0, 0) and 1280×1024 at (1920, 0) give a 3200×1080 box. Going
    // from that to a single 1920×1080 keeps the screen at 3200×1080 while CRTCs change, then
    // shrinks it.
    xcb_connection_t* c = m_connection.get();
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    for (const auto& monitor : wanted) {
        if (!monitor) continue;
        // The screen box is measured from the origin as x + width, so negative positions cannot be
        // represented and are refused.
        if (monitor->x < 0 || monitor->y < 0) fail("Desk monitors sit at non-negative positions");
        // The maximum is taken in 32 bits before narrowing to the 16-bit screen size.
        width = static_cast<std::uint16_t>(std::max<std::int32_t>(width, monitor->x + monitor->width));
        height = static_cast<std::uint16_t>(std::max<std::int32_t>(height, monitor->y + monitor->height));
    }
    const auto geometry = reply(c, "GetGeometry", xcb_get_geometry(c, m_root), xcb_get_geometry_reply);
    const std::uint16_t grownWidth = std::max(width, require(geometry).width);
    const std::uint16_t grownHeight = std::max(height, geometry->height);
    if (grownWidth != geometry->width || grownHeight != geometry->height) fitScreen(grownWidth, grownHeight);

    for (int slot = 0; slot < slotCount; ++slot) {
        // Slots whose wanted monitor equals the current one are not touched, so an unchanged
        // layout sends no CRTC requests.
        if (wanted[slot] == m_monitors[slot]) continue;
        const xcb_randr_mode_t mode = wanted[slot] ? modeFor(slot, *wanted[slot]) : XCB_NONE;
        // Each successful RRSetCrtcConfig changes the server's configuration, so a fresh config
        // timestamp is fetched per slot.
        const auto resources = reply(c, "RRGetScreenResourcesCurrent",
                                     xcb_randr_get_screen_resources_current(c, m_root),
                                     xcb_randr_get_screen_resources_current_reply);
        const xcb_randr_output_t output = m_outputs[slot].output;
        // An empty slot is disabled with mode None and zero outputs; a plugged one drives its
        // single output at the wanted position.
        const auto status = reply(
            c, "RRSetCrtcConfig",
            xcb_randr_set_crtc_config(c, m_outputs[slot].crtc, XCB_CURRENT_TIME, require(resources).config_timestamp,
                                      wanted[slot] ? static_cast<std::int16_t>(wanted[slot]->x) : 0,
                                      wanted[slot] ? static_cast<std::int16_t>(wanted[slot]->y) : 0, mode,
                                      XCB_RANDR_ROTATION_ROTATE_0, wanted[slot] ? 1 : 0, &output),
            xcb_randr_set_crtc_config_reply);
        if (require(status).status != XCB_RANDR_SET_CONFIG_SUCCESS) {
            fail(fmt::format("RRSetCrtcConfig for slot {} answered status {}", slot, status->status));
        }
        // m_monitors is updated only after the server accepts a slot, so a throw midway leaves it
        // matching what was applied so far.
        m_monitors[slot] = wanted[slot];
    }
    // With no monitor plugged width stays 0 and the grown size is kept, since the screen cannot
    // shrink to nothing.
    if (width > 0 && (width != grownWidth || height != grownHeight)) fitScreen(width, height);
    applyPrimary();
    // The round trip makes sure every request above has been processed before the caller
    // continues.
    sync();
}

void HeadlessDesk::fitScreen(std::uint16_t width, std::uint16_t height) {
    xcb_connection_t* c = m_connection.get();
    throwIf(check(c, "RRSetScreenSize",
                  xcb_randr_set_screen_size_checked(c, m_root, width, height,
                                                    static_cast<std::uint32_t>(width * millimetresPerPixel),
                                                    static_cast<std::uint32_t>(height * millimetresPerPixel))));
}

// Finds a mode by name among the current screen resources or creates it from modeLine, then adds
// it to the slot's output so RRSetCrtcConfig may use it.
xcb_randr_mode_t HeadlessDesk::modeFor(int slot, const DeskMonitor& monitor) {
    xcb_connection_t* c = m_connection.get();
    const std::string name = modeName(monitor);
    const auto resources = reply(c, "RRGetScreenResourcesCurrent", xcb_randr_get_screen_resources_current(c, m_root),
                                 xcb_randr_get_screen_resources_current_reply);
    const auto* modes = xcb_randr_get_screen_resources_current_modes(&require(resources));
    const char* names = reinterpret_cast<const char*>(xcb_randr_get_screen_resources_current_names(resources.get()));
    xcb_randr_mode_t mode = XCB_NONE;
    for (int i = 0; i < xcb_randr_get_screen_resources_current_modes_length(resources.get()); ++i) {
        // Mode names are packed back to back without terminators, so the name pointer must advance
        // by every mode's length, matched or not.
        if (std::string_view(names, modes[i].name_len) == name) mode = modes[i].id;
        names += modes[i].name_len;
    }
    if (mode == XCB_NONE) {
        xcb_randr_mode_info_t line = modeLine(monitor);
        line.name_len = static_cast<std::uint16_t>(name.size());
        const auto made = reply(c, "RRCreateMode",
                                xcb_randr_create_mode(c, m_root, line, line.name_len, name.data()),
                                xcb_randr_create_mode_reply);
        mode = require(made).mode;
    }
    throwIf(check(c, "RRAddOutputMode", xcb_randr_add_output_mode_checked(c, m_outputs[slot].output, mode)));
    return mode;
}

// The last plugged slot marked primary wins; when none is, XCB_NONE clears the primary output.
void HeadlessDesk::applyPrimary() {
    xcb_randr_output_t primary = XCB_NONE;
    for (int slot = 0; slot < slotCount; ++slot) {
        if (m_monitors[slot] && m_monitors[slot]->primary) primary = m_outputs[slot].output;
    }
    xcb_connection_t* c = m_connection.get();
    throwIf(check(c, "RRSetOutputPrimary", xcb_randr_set_output_primary_checked(c, m_root, primary)));
}

// Replaces the output's EDID property with the given bytes as 8-bit INTEGER data; at()
// bounds-checks the slot.
void HeadlessDesk::setEdid(int slot, std::span<const std::uint8_t> bytes) {
    xcb_connection_t* c = m_connection.get();
    throwIf(check(c, "RRChangeOutputProperty",
                  xcb_randr_change_output_property_checked(c, m_outputs.at(slot).output, atom("EDID"),
                                                           XCB_ATOM_INTEGER, 8, XCB_PROP_MODE_REPLACE,
                                                           static_cast<std::uint32_t>(bytes.size()), bytes.data())));
}

// Openbox takes the screen before its event loop runs, and map requests
// made in between go unanswered. It answers _NET_REQUEST_FRAME_EXTENTS from
// the loop, so an answer shows it is ready.
void HeadlessDesk::startWindowManager() {
    // The probe is an invisible 1×1 input-only window that listens for property changes, where the
    // _NET_FRAME_EXTENTS answer shows up.
    xcb_connection_t* c = m_connection.get();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t probe = xcb_generate_id(c);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    throwIf(check(c, "CreateWindow",
                  xcb_create_window_checked(c, XCB_COPY_FROM_PARENT, probe, m_root, 0, 0, 1, 1, 0,
                                            XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, XCB_CW_EVENT_MASK,
                                            &mask)));
    const xcb_atom_t request = atom("_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
    m_server->startWindowManager();
    const auto deadline = std::chrono::steady_clock::now() + eventTimeout;
    bool answered = false;
    // The request is resent every 50 ms because one sent before Openbox's event loop runs is never
    // answered; after 10 seconds without an answer the server log tail goes into the error.
    while (!answered) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = probe;
        message.type = request;
        // Client messages to the root are sent with the substructure masks, where a window manager
        // listens for them.
        xcb_send_event(c, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(c);
        answered = waitFor(std::chrono::milliseconds(50), [probe, extents](const xcb_generic_event_t& event) {
            const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            return (event.response_type & 0x7f) == XCB_PROPERTY_NOTIFY && notify.window == probe &&
                   notify.atom == extents;
        });
        if (!answered && std::chrono::steady_clock::now() > deadline) fail("Openbox did not start:\n" + m_server->logTail());
    }
    xcb_destroy_window(c, probe);
}

// Creates a top-level window with a solid colour or a tiled pattern background, sets optional
// class, pid and title properties, maps it and waits until it is mapped.
xcb_window_t HeadlessDesk::openWindow(const WindowOptions& wanted) {
    xcb_connection_t* c = m_connection.get();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_pixmap_t tile = XCB_NONE;
    if (wanted.pattern) {
        const Pattern& pattern = *wanted.pattern;
        tile = xcb_generate_id(c);
        throwIf(check(c, "CreatePixmap",
                      xcb_create_pixmap_checked(c, screen->root_depth, tile, m_root, pattern.width, pattern.height)));
        const xcb_gcontext_t gc = xcb_generate_id(c);
        xcb_create_gc(c, gc, tile, 0, nullptr);
        const std::size_t rowBytes = std::size_t{pattern.width} * 4;
        // The maximum request length is in 4-byte units, minus 64 bytes for the request header: at
        // 262143 units and a 256-pixel-wide pattern (1024 bytes a row) that is 1,048,508 bytes, or
        // 1023 rows per PutImage. At least one row goes in each request.
        const std::size_t maxBytes = std::size_t{xcb_get_maximum_request_length(c)} * 4 - 64;
        const int rowsPerRequest = static_cast<int>(std::max<std::size_t>(1, maxBytes / rowBytes));
        for (int row = 0; row < pattern.height; row += rowsPerRequest) {
            const int rows = std::min(rowsPerRequest, pattern.height - row);
            // Each request sends rows × rowBytes bytes taken straight from the pattern's 32-bit
            // pixels, starting at the chunk's first row.
            xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, tile, gc, pattern.width, static_cast<std::uint16_t>(rows), 0,
                          static_cast<std::int16_t>(row), 0, screen->root_depth,
                          static_cast<std::uint32_t>(rows * rowBytes),
                          reinterpret_cast<const std::uint8_t*>(pattern.pixels.data() + std::size_t(row) * pattern.width));
        }
        xcb_free_gc(c, gc);
    }

    const xcb_window_t window = xcb_generate_id(c);
    // The values must follow the attribute bits' order: background pixel or pixmap, then
    // override-redirect, then the event mask.
    const std::uint32_t values[] = {wanted.pattern ? tile : wanted.colour, wanted.overrideRedirect ? 1u : 0u,
                                    XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    // StructureNotify on the window is what lets the MapNotify awaited below arrive.
    const auto created = check(
        c, "CreateWindow",
        xcb_create_window_checked(c, XCB_COPY_FROM_PARENT, window, m_root, static_cast<std::int16_t>(wanted.x),
                                  static_cast<std::int16_t>(wanted.y), wanted.width, wanted.height, 0,
                                  XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                                  (wanted.pattern ? XCB_CW_BACK_PIXMAP : XCB_CW_BACK_PIXEL) |
                                      XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
                                  values));
    // The window keeps its background after the pixmap is freed, and freeing it before throwIf
    // means a failed creation does not leave it behind.
    if (tile != XCB_NONE) xcb_free_pixmap(c, tile);
    throwIf(created);

    if (wanted.wmClass) {
        // WM_CLASS holds instance and class as two NUL-terminated strings; the same name fills
        // both.
        const std::string both = *wanted.wmClass + '\0' + *wanted.wmClass + '\0';
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(both.size()), both.data());
    }
    if (wanted.pid) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1,
                            &*wanted.pid);
    }
    // The same title bytes go into WM_NAME as STRING and _NET_WM_NAME as UTF8_STRING.
    if (!wanted.title.empty()) {
        const auto length = static_cast<std::uint32_t>(wanted.title.size());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, length,
                            wanted.title.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8,
                            length, wanted.title.data());
    }
    throwIf(check(c, "MapWindow", xcb_map_window_checked(c, window)));
    // With a window manager the map is redirected, so MapNotify arrives only once the manager has
    // actually mapped the window.
    waitFor("a test window to map", [window](const xcb_generic_event_t& event) {
        return (event.response_type & 0x7f) == XCB_MAP_NOTIFY &&
               reinterpret_cast<const xcb_map_notify_event_t&>(event).window == window;
    });
    return window;
}

void HeadlessDesk::moveWindow(xcb_window_t window, std::int32_t x, std::int32_t y, std::uint16_t width,
                              std::uint16_t height) {
    xcb_connection_t* c = m_connection.get();
    // Negative positions travel as their two's-complement bit pattern, which the server reads as
    // signed.
    const std::uint32_t values[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), width, height};
    throwIf(check(c, "ConfigureWindow",
                  xcb_configure_window_checked(c, window,
                                               XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                                   XCB_CONFIG_WINDOW_HEIGHT,
                                               values)));
}

void HeadlessDesk::closeWindow(xcb_window_t window) {
    xcb_connection_t* c = m_connection.get();
    throwIf(check(c, "DestroyWindow", xcb_destroy_window_checked(c, window)));
}

void HeadlessDesk::recolourWindow(xcb_window_t window, std::uint32_t colour) {
    xcb_connection_t* c = m_connection.get();
    throwIf(check(c, "ChangeWindowAttributes", xcb_change_window_attributes_checked(c, window, XCB_CW_BACK_PIXEL, &colour)));
    // A zero width and height clear to the window's edges, repainting it in the new background.
    throwIf(check(c, "ClearArea", xcb_clear_area_checked(c, 0, window, 0, 0, 0, 0)));
}

void HeadlessDesk::lowerWindow(xcb_window_t window) {
    xcb_connection_t* c = m_connection.get();
    const std::uint32_t below = XCB_STACK_MODE_BELOW;
    throwIf(check(c, "ConfigureWindow", xcb_configure_window_checked(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &below)));
}

// The delay is in milliseconds and is applied by the server before it acts on the event;
// pressButtonFor uses it to release the button that long after pressing.
void HeadlessDesk::fakeInput(std::uint8_t type, std::uint8_t detail, std::int16_t x, std::int16_t y,
                             std::chrono::milliseconds delay) {
    xcb_connection_t* c = m_connection.get();
    throwIf(check(c, "XTestFakeInput",
                  xcb_test_fake_input_checked(c, type, detail, std::uint32_t(delay.count()), m_root, x, y, 0)));
}

void HeadlessDesk::movePointer(std::int32_t x, std::int32_t y) {
    fakeInput(XCB_MOTION_NOTIFY, 0, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
}
// A detail of 1 makes XTest treat the motion as relative to the current pointer position.
void HeadlessDesk::nudgePointer(std::int16_t dx, std::int16_t dy) { fakeInput(XCB_MOTION_NOTIFY, 1, dx, dy); }

std::pair<std::int32_t, std::int32_t> HeadlessDesk::pointer() {
    xcb_connection_t* c = m_connection.get();
    const auto where = require(reply(c, "QueryPointer", xcb_query_pointer(c, m_root), xcb_query_pointer_reply));
    // The position is relative to the root window.
    return {where.root_x, where.root_y};
}

void HeadlessDesk::pressButton(std::uint8_t button) { fakeInput(XCB_BUTTON_PRESS, button); }
void HeadlessDesk::releaseButton(std::uint8_t button) { fakeInput(XCB_BUTTON_RELEASE, button); }
void HeadlessDesk::pressButtonFor(std::uint8_t button, std::chrono::milliseconds held) {
    pressButton(button);
    fakeInput(XCB_BUTTON_RELEASE, button, 0, 0, held);
}
void HeadlessDesk::click(std::uint8_t button) {
    pressButton(button);
    releaseButton(button);
}
void HeadlessDesk::pressKey(std::uint8_t keycode) { fakeInput(XCB_KEY_PRESS, keycode); }
void HeadlessDesk::releaseKey(std::uint8_t keycode) { fakeInput(XCB_KEY_RELEASE, keycode); }
void HeadlessDesk::tapKey(std::uint8_t keycode) {
    pressKey(keycode);
    releaseKey(keycode);
}

// A GetInputFocus round trip returns only after the server has handled every earlier request on
// this connection.
void HeadlessDesk::sync() {
    xcb_connection_t* c = m_connection.get();
    require(reply(c, "GetInputFocus", xcb_get_input_focus(c), xcb_get_input_focus_reply));
}

// only_if_exists is 0, so an unknown name is created rather than returned as None.
xcb_atom_t HeadlessDesk::atom(const char* name) {
    xcb_connection_t* c = m_connection.get();
    const auto answer = reply(c, "InternAtom",
                              xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                              xcb_intern_atom_reply);
    return require(answer).atom;
}

void HeadlessDesk::waitFor(const char* what, const std::function<bool(const xcb_generic_event_t&)>& done) {
    if (!waitFor(std::chrono::duration_cast<std::chrono::milliseconds>(eventTimeout), done)) {
        fail(fmt::format("Timed out waiting for {}", what));
    }
}

// Every event read here that does not satisfy done is discarded, so a caller must not expect it to
// be seen again.
bool HeadlessDesk::waitFor(std::chrono::milliseconds timeout,
                           const std::function<bool(const xcb_generic_event_t&)>& done) {
    xcb_connection_t* c = m_connection.get();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        while (const Owned<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
            if (done(*event)) return true;
        }
        if (xcb_connection_has_error(c)) fail(fmt::format("The desk {} went away", display()));
        // The remaining time is truncated to whole milliseconds; below one millisecond the wait
        // ends with false.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd watch{.fd = xcb_get_file_descriptor(c), .events = POLLIN, .revents = 0};
        // The socket poll only blocks until data arrives or time runs out; the loop then drains
        // events again and recomputes the time left.
        poll(&watch, 1, static_cast<int>(left.count()));
    }
}

}  // namespace zoriva::x11::testing
