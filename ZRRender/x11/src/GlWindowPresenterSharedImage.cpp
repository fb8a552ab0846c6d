/*
 * SharedWindowImage opens its own connection and checks that the server has MIT-SHM 1.2. It also
 * checks that the window stores 24-bit TrueColor pixels as 32-bit little-endian words, then
 * creates a GC with graphics exposures off. Each picture goes through a fixed cycle: `pixels`
 * waits until the server has read the previous picture, makes a new descriptor-passed segment when
 * the size changed, and returns its bytes. `put` then sends ShmPutImage and marks a completion
 * pending. Completion and error events are drained in `waitForCompletion`. Once `m_failure` is
 * set, `pixels` returns empty and `put` does nothing.
 */
#include "GlWindowPresenterSharedImage.hpp"

#include <poll.h>

#include <chrono>
#include <cstdlib>

#include "zoriva/x11/XReply.hpp"

namespace zoriva {

namespace {

// The X core protocol's error codes for BadWindow and BadDrawable, compared against an error
// event's error_code.
constexpr std::uint8_t badWindow = 3, badDrawable = 9;

// Searches every screen, depth and visual of the setup; null when the id appears in none.
const xcb_visualtype_t* findVisual(const xcb_setup_t* setup, xcb_visualid_t id) {
    for (auto screen = xcb_setup_roots_iterator(setup); screen.rem > 0; xcb_screen_next(&screen)) {
        for (auto depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem > 0; xcb_depth_next(&depth)) {
            for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem > 0; xcb_visualtype_next(&visual)) {
                if (visual.data->visual_id == id) return visual.data;
            }
        }
    }
    return nullptr;
}

// Decides on the first pixmap format listed for `depth`: 32 bits per pixel with 32-bit scanline
// padding makes a row of width w exactly 4w bytes, matching unpadded BGRA rows.
bool hasWidePixels(const xcb_setup_t* setup, std::uint8_t depth) {
    for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem > 0; xcb_format_next(&format)) {
        if (format.data->depth == depth) return format.data->bits_per_pixel == 32 && format.data->scanline_pad == 32;
    }
    return false;
}

// Why BGRA bytes in memory are not the window's pixels, or empty when they are.
std::string pixelMismatch(xcb_connection_t* c, std::uint32_t window) {
    const auto attributes =
        x11::reply(c, "GetWindowAttributes", xcb_get_window_attributes(c, window), xcb_get_window_attributes_reply);
    const auto geometry = x11::reply(c, "GetGeometry", xcb_get_geometry(c, window), xcb_get_geometry_reply);
    // A missing reply to either request counts as a missing window.
    if (!attributes || !geometry) return "the window does not exist";
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_visualtype_t* visual = findVisual(setup, attributes->visual);
    const bool bgra = visual != nullptr && visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                      visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;
    // LSB-first byte order puts a 0x00RRGGBB pixel in memory as B, G, R, unused, which is BGRA.
    if (!bgra || geometry->depth != 24 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST ||
        !hasWidePixels(setup, geometry->depth)) {
        return "the window's pixels are not 32-bit BGRA";
    }
    return {};
}

// MIT-SHM 1.2 passes the segment as a descriptor, which also works where
// the server and the client do not share a System V IPC namespace.
bool hasShmDescriptors(xcb_connection_t* c) {
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
    if (shm == nullptr || !shm->present) return false;
    const auto version = x11::reply(c, "ShmQueryVersion", xcb_shm_query_version(c), xcb_shm_query_version_reply);
    // For example, 1.2 and 2.0 pass and 1.1 fails.
    return version && (version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 2));
}

}  // namespace

SharedWindowImage::SharedWindowImage(xcb_connection_t* connection, std::uint32_t window, std::uint8_t completion)
    : m_connection(connection), m_window(window), m_completion(completion) {}

std::unique_ptr<SharedWindowImage> SharedWindowImage::make(const std::string& displayName, std::uint32_t window,
                                                           std::string& why) {
    xcb_connection_t* c = xcb_connect(displayName.c_str(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        why = "the X display cannot be opened";
        return nullptr;
    }
    if (!hasShmDescriptors(c)) {
        xcb_disconnect(c);
        why = "the X server has no MIT-SHM 1.2";
        return nullptr;
    }
    why = pixelMismatch(c, window);
    if (!why.empty()) {
        xcb_disconnect(c);
        return nullptr;
    }
    // ShmCompletion's response type is the extension's first event code plus XCB_SHM_COMPLETION;
    // `handle` compares against it.
    const std::uint8_t completion = xcb_get_extension_data(c, &xcb_shm_id)->first_event + XCB_SHM_COMPLETION;
    std::unique_ptr<SharedWindowImage> image(new SharedWindowImage(c, window, completion));
    image->m_gc = xcb_generate_id(c);
    const std::uint32_t noExposures = 0;
    // When the check reports an error, `m_gc` is zeroed so the destructor skips FreeGC but still
    // disconnects.
    if (x11::check(c, "CreateGC", xcb_create_gc_checked(c, image->m_gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures))) {
        image->m_gc = 0;
        why = "the window does not exist";
        return nullptr;
    }
    return image;
}

SharedWindowImage::~SharedWindowImage() {
    // The segment goes first and the connection last, so the segment is released while the
    // connection is still open.
    m_segment.reset();
    if (m_gc != 0) xcb_free_gc(m_connection, m_gc);
    xcb_disconnect(m_connection);
}

std::span<std::uint8_t> SharedWindowImage::pixels(PixelSize size) {
    // A non-positive size returns empty at once, without waiting or touching the segment.
    if (size.width <= 0 || size.height <= 0) return {};
    // Waiting first means the server has finished reading the segment before it is handed out
    // again or replaced.
    waitForCompletion();
    if (m_failure) return {};
    // A new size reallocates; 1920 x 1080, for instance, needs 1920 * 1080 * 4 = 8,294,400 bytes.
    if (size != m_size && !allocate(size)) return {};
    return {m_segment->bytes(), m_segment->size()};
}

void SharedWindowImage::put() {
    if (m_failure || !m_segment) return;
    // The whole segment goes to (0, 0) at depth 24 as ZPixmap, with send_event 1 so the server
    // answers with a ShmCompletion.
    xcb_shm_put_image(m_connection, m_window, m_gc, std::uint16_t(m_size.width), std::uint16_t(m_size.height), 0, 0,
                      std::uint16_t(m_size.width), std::uint16_t(m_size.height), 0, 0, 24,
                      XCB_IMAGE_FORMAT_Z_PIXMAP, 1, m_segment->id(), 0);
    // Flushing sends the request now, so the completion can arrive while the caller renders.
    xcb_flush(m_connection);
    m_pending = true;
}

void SharedWindowImage::finish() { waitForCompletion(); }

bool SharedWindowImage::allocate(PixelSize size) {
    // Clearing first means a failed allocation leaves no segment and an empty size for `put`.
    m_segment.reset();
    m_size = {};
    auto made = x11::ShmSegment::make(m_connection, std::size_t(size.width) * std::size_t(size.height) * 4,
                                      x11::ShmSegment::Kind::descriptor);
    if (!made.segment) {
        m_failure = made.failure == x11::ShmSegment::Failure::noMemory ? "no shared memory for the picture"
                                                                        : "the X server refused the shared memory";
        return false;
    }
    m_segment = std::move(made.segment);
    m_size = size;
    return true;
}

void SharedWindowImage::waitForCompletion() {
    // The deadline is fixed once per call, so repeated wakeups share one `completionPatience`.
    const auto deadline = std::chrono::steady_clock::now() + completionPatience;
    for (;;) {
        while (auto* event = xcb_poll_for_event(m_connection)) handle(event);
        if (!m_failure && xcb_connection_has_error(m_connection)) m_failure = "the connection to the X server broke";
        if (!m_pending || m_failure) return;
        // Rounding up keeps a remainder such as 0.3 ms as a 1 ms poll rather than an immediate
        // timeout.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            m_failure = "the X server did not take the last picture in time";
            return;
        }
        pollfd readable{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        (void)poll(&readable, 1, int(left.count()));
    }
}

void SharedWindowImage::handle(xcb_generic_event_t* event) {
    // Masking drops the bit that marks events sent by another client; type 0 is an error.
    const std::uint8_t type = event->response_type & 0x7F;
    if (type == m_completion) {
        m_pending = false;
    } else if (type == 0) {
        // The put is the only request that can fail here.
        const std::uint8_t code = reinterpret_cast<xcb_generic_error_t*>(event)->error_code;
        m_failure = code == badDrawable || code == badWindow
                        ? "the window is gone"
                        : "the X server refused the picture (error " + std::to_string(code) + ")";
        m_pending = false;
    }
    // Events from xcb_poll_for_event are malloc'd and belong to the caller.
    std::free(event);
}

}  // namespace zoriva
