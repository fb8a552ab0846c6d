/*
 * Builds each frame on the server with RENDER. Window contents are painted into the first target
 * of the chain DownscaleChain::passes gives, then scaled pass by pass into each following target.
 * The cursor is drawn last on the final target, and read copies that target into frame memory.
 * configure must have succeeded before compose and read, since both index the target list.
 * Per-window pictures are created on first use and kept until forget or destruction; the cursor
 * picture is rebuilt only when the cursor's serial changes.
 */
#include "X11Composer.hpp"

#include <xcb/render.h>
#include <xcb/shm.h>
#include <xcb/xcb_renderutil.h>
#include <xcb/xfixes.h>

#include <cmath>
#include <cstring>

#include "zoriva/x11/XReply.hpp"
#include "zoriva/capture/DownscaleChain.hpp"

namespace zoriva {

namespace {

constexpr char bilinear[] = "bilinear";

// RENDER uses 16.16 fixed point: 0.5 becomes 32768 and 2.0 becomes 131072.
xcb_render_fixed_t fixed(double value) { return xcb_render_fixed_t(std::lround(value * 65536.0)); }

// Maps a target pixel to the source: source = target / scale + offset.
xcb_render_transform_t transform(double scaleX, double scaleY, double offsetX, double offsetY) {
    // Row-major 3×3 matrix with 1/scale on the diagonal and the offsets in the last column; e.g.
    // scaleX 0.5 and offsetX 100 map target x 10 to source 10·2+100 = 120.
    return {fixed(1 / scaleX), 0, fixed(offsetX), 0, fixed(1 / scaleY), fixed(offsetY), 0, 0, fixed(1)};
}

// Each region piece is scaled outward to whole target pixels and clipped to the target; pieces
// falling wholly outside are dropped.
std::vector<xcb_rectangle_t> targetRectangles(const std::vector<PixelRect>& region, double scaleX,
                                              double scaleY, PixelSize target) {
    const PixelRect bounds{0, 0, std::int32_t(target.width), std::int32_t(target.height)};
    std::vector<xcb_rectangle_t> rectangles;
    rectangles.reserve(region.size());
    for (const PixelRect& piece : region) {
        const auto scaled = DownscaleChain::scaleToEnclosingRect(piece, scaleX, scaleY).intersection(bounds);
        if (!scaled) continue;
        rectangles.push_back({std::int16_t(scaled->x), std::int16_t(scaled->y), std::uint16_t(scaled->width),
                              std::uint16_t(scaled->height)});
    }
    return rectangles;
}

}  // namespace

X11Composer::X11Composer(xcb_connection_t* connection, const xcb_screen_t& screen)
    : m_connection(connection), m_root(screen.root), m_formats(xcb_render_util_query_formats(connection)) {
    if (m_formats) {
        if (const auto* argb = xcb_render_util_find_standard_format(m_formats, XCB_PICT_STANDARD_ARGB_32)) {
            m_argb32 = argb->id;
        }
    }
}

X11Composer::~X11Composer() {
    releaseTargets();
    releaseCursor();
    for (const auto& [window, picture] : m_windowPictures) xcb_render_free_picture(m_connection, picture);
    // Flushes so the queued frees are sent before the owner closes the connection.
    xcb_flush(m_connection);
}

bool X11Composer::configure(PixelSize display, PixelSize target) {
    // Old targets are released first, so a failure leaves no targets at all.
    releaseTargets();
    m_displaySize = display;
    if (m_argb32 == XCB_NONE) return false;
    // PAD repeat makes bilinear sampling at the edges reuse edge pixels instead of blending in
    // transparency.
    const std::uint32_t values[] = {XCB_RENDER_REPEAT_PAD};
    for (const PixelSize& size : DownscaleChain::passes(display, target)) {
        Target made{xcb_generate_id(m_connection), xcb_generate_id(m_connection), size};
        // Pixmap creation is checked with a round trip so a refusal is seen here; the picture
        // requests that follow are sent unchecked.
        const auto refused = x11::Owned<xcb_generic_error_t>(xcb_request_check(
            m_connection, xcb_create_pixmap_checked(m_connection, 32, made.pixmap, m_root,
                                                    std::uint16_t(size.width), std::uint16_t(size.height))));
        if (refused) {
            releaseTargets();
            return false;
        }
        xcb_render_create_picture(m_connection, made.picture, made.pixmap, m_argb32, XCB_RENDER_CP_REPEAT, values);
        xcb_render_set_picture_filter(m_connection, made.picture, std::strlen(bilinear), bilinear, 0, nullptr);
        m_targets.push_back(made);
    }
    return true;
}

void X11Composer::compose(const PixelRect& display, const CompositionPlan& plan, const Sources& sources,
                          bool showsCursor) {
    paintWindows(display, plan, sources);
    // Each pass samples the previous target scaled to the next size; e.g. from 1920 to 960 wide
    // the ratio is 0.5, so neighbouring target pixels read source pixels two apart.
    for (std::size_t pass = 1; pass < m_targets.size(); ++pass) {
        const Target& from = m_targets[pass - 1];
        const Target& to = m_targets[pass];
        const auto halving = transform(double(to.size.width) / from.size.width,
                                       double(to.size.height) / from.size.height, 0, 0);
        xcb_render_set_picture_transform(m_connection, from.picture, halving);
        xcb_render_composite(m_connection, XCB_RENDER_PICT_OP_SRC, from.picture, XCB_NONE, to.picture, 0, 0, 0, 0,
                             0, 0, std::uint16_t(to.size.width), std::uint16_t(to.size.height));
    }
    // The cursor goes on the last target, after all scaling, so it is drawn at the output size
    // directly.
    if (showsCursor) paintCursor(display);
}

void X11Composer::paintWindows(const PixelRect& display, const CompositionPlan& plan, const Sources& sources) {
    const Target& first = m_targets.front();
    // Scale from display pixels to the first target; the background, clips and window transforms
    // all use it.
    const double scaleX = double(first.size.width) / display.width;
    const double scaleY = double(first.size.height) / display.height;
    // The plan's background region is filled with opaque black before any window is painted.
    const auto background = targetRectangles(plan.background, scaleX, scaleY, first.size);
    if (!background.empty()) {
        const xcb_render_color_t black{0, 0, 0, 0xffff};
        xcb_render_fill_rectangles(m_connection, XCB_RENDER_PICT_OP_SRC, first.picture, black,
                                   std::uint32_t(background.size()), background.data());
    }
    for (const CompositionPlan::Paint& paint : plan.paints) {
        const auto source = sources.find(paint.window);
        if (source == sources.end()) continue;
        const xcb_render_picture_t picture = pictureFor(paint.window, source->second);
        // Offsets move target coordinates into the window's own space: with scale 0.5, display x
        // 1920 and window origin 1900, target x 10 maps to window x 40.
        const auto mapping = transform(scaleX, scaleY, display.x - source->second.originX,
                                       display.y - source->second.originY);
        xcb_render_set_picture_transform(m_connection, picture, mapping);
        const auto clip = targetRectangles(paint.clip, scaleX, scaleY, first.size);
        // Each paint is clipped to its own region; the clip is cleared after the loop so later
        // passes and the cursor are not clipped.
        xcb_render_set_picture_clip_rectangles(m_connection, first.picture, 0, 0, std::uint32_t(clip.size()),
                                               clip.data());
        xcb_render_composite(m_connection, XCB_RENDER_PICT_OP_OVER, picture, XCB_NONE, first.picture, 0, 0, 0, 0,
                             0, 0, std::uint16_t(first.size.width), std::uint16_t(first.size.height));
    }
    const std::uint32_t noClip[] = {XCB_NONE};
    xcb_render_change_picture(m_connection, first.picture, XCB_RENDER_CP_CLIP_MASK, noClip);
}

void X11Composer::paintCursor(const PixelRect& display) {
    const auto image = x11::Owned<xcb_xfixes_get_cursor_image_reply_t>(xcb_xfixes_get_cursor_image_reply(
        m_connection, xcb_xfixes_get_cursor_image(m_connection), nullptr));
    // Skips an empty image or one whose pixel count does not match its size, so the upload below
    // never reads past the reply.
    if (!image || image->width == 0 || image->height == 0 ||
        std::size_t(xcb_xfixes_get_cursor_image_cursor_image_length(image.get())) !=
            std::size_t(image->width) * image->height) {
        return;
    }
    const Target& last = m_targets.back();
    const double scaleX = double(last.size.width) / display.width;
    const double scaleY = double(last.size.height) / display.height;
    // Cursor top-left relative to the display: its position minus the hotspot minus the display
    // origin.
    const PixelRect onDisplay{image->x - image->xhot - display.x, image->y - image->yhot - display.y, image->width,
                              image->height};
    const PixelRect bounds{0, 0, std::int32_t(last.size.width), std::int32_t(last.size.height)};
    const auto area = DownscaleChain::scaleToEnclosingRect(onDisplay, scaleX, scaleY).intersection(bounds);
    if (!area) return;
    // Uploading again only for a new serial keeps an unchanged cursor to a transform and one
    // composite per frame.
    if (image->cursor_serial != m_cursorSerial || m_cursorPicture == XCB_NONE) {
        releaseCursor();
        m_cursorSerial = image->cursor_serial;
        m_cursorPixmap = xcb_generate_id(m_connection);
        xcb_create_pixmap(m_connection, 32, m_cursorPixmap, m_root, image->width, image->height);
        const xcb_gcontext_t gc = xcb_generate_id(m_connection);
        xcb_create_gc(m_connection, gc, m_cursorPixmap, 0, nullptr);
        xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_cursorPixmap, gc, image->width, image->height, 0,
                      0, 0, 32, std::uint32_t(image->width) * image->height * 4,
                      reinterpret_cast<const std::uint8_t*>(xcb_xfixes_get_cursor_image_cursor_image(image.get())));
        xcb_free_gc(m_connection, gc);
        m_cursorPicture = xcb_generate_id(m_connection);
        xcb_render_create_picture(m_connection, m_cursorPicture, m_cursorPixmap, m_argb32, 0, nullptr);
        xcb_render_set_picture_filter(m_connection, m_cursorPicture, std::strlen(bilinear), bilinear, 0, nullptr);
    }
    xcb_render_set_picture_transform(m_connection, m_cursorPicture,
                                     transform(scaleX, scaleY, -onDisplay.x, -onDisplay.y));
    // Source and destination share the area origin because the transform already maps target
    // pixels back into the cursor image.
    xcb_render_composite(m_connection, XCB_RENDER_PICT_OP_OVER, m_cursorPicture, XCB_NONE, last.picture,
                         std::int16_t(area->x), std::int16_t(area->y), 0, 0, std::int16_t(area->x),
                         std::int16_t(area->y), std::uint16_t(area->width), std::uint16_t(area->height));
}

bool X11Composer::read(X11FrameMemory::Block& block) {
    const Target& last = m_targets.back();
    const auto width = std::uint16_t(last.size.width);
    const auto height = std::uint16_t(last.size.height);
    const std::size_t bytes = std::size_t(width) * height * 4;
    // Rejects a block smaller than width × height × 4 bytes.
    if (block.size < bytes) return false;
    // With a shared-memory segment the server writes the pixels straight into the block; only a
    // depth-32 reply counts as read.
    if (block.segment) {
        const auto reply = x11::Owned<xcb_shm_get_image_reply_t>(xcb_shm_get_image_reply(
            m_connection,
            xcb_shm_get_image(m_connection, last.pixmap, 0, 0, width, height, ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                              block.segment->id(), 0),
            nullptr));
        return reply && reply->depth == 32;
    }
    const auto reply = x11::Owned<xcb_get_image_reply_t>(xcb_get_image_reply(
        m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, last.pixmap, 0, 0, width, height, ~0u), nullptr));
    // Without SHM the pixels come back in the reply and are copied; a short reply fails the read.
    if (!reply || std::size_t(xcb_get_image_data_length(reply.get())) < bytes) return false;
    std::memcpy(block.bytes, xcb_get_image_data(reply.get()), bytes);
    return true;
}

void X11Composer::forget(xcb_window_t window) {
    // Frees a window's cached picture; windows never painted are ignored.
    const auto found = m_windowPictures.find(window);
    if (found == m_windowPictures.end()) return;
    xcb_render_free_picture(m_connection, found->second);
    m_windowPictures.erase(found);
}

xcb_render_picture_t X11Composer::pictureFor(xcb_window_t window, const Source& source) {
    if (const auto found = m_windowPictures.find(window); found != m_windowPictures.end()) return found->second;
    // IncludeInferiors makes the picture show child windows as well as the window itself.
    const std::uint32_t values[] = {XCB_RENDER_REPEAT_PAD, XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS};
    const xcb_render_picture_t picture = xcb_generate_id(m_connection);
    xcb_render_create_picture(m_connection, picture, window, formatFor(source.visual),
                              XCB_RENDER_CP_REPEAT | XCB_RENDER_CP_SUBWINDOW_MODE, values);
    xcb_render_set_picture_filter(m_connection, picture, std::strlen(bilinear), bilinear, 0, nullptr);
    m_windowPictures.emplace(window, picture);
    return picture;
}

void X11Composer::releaseTargets() {
    for (const Target& target : m_targets) {
        xcb_render_free_picture(m_connection, target.picture);
        xcb_free_pixmap(m_connection, target.pixmap);
    }
    m_targets.clear();
}

void X11Composer::releaseCursor() {
    if (m_cursorPicture != XCB_NONE) xcb_render_free_picture(m_connection, m_cursorPicture);
    if (m_cursorPixmap != XCB_NONE) xcb_free_pixmap(m_connection, m_cursorPixmap);
    m_cursorPicture = XCB_NONE;
    m_cursorPixmap = XCB_NONE;
}

xcb_render_pictformat_t X11Composer::formatFor(xcb_visualid_t visual) const {
    // Gives none when the formats were never received or no format matches the visual.
    if (!m_formats) return XCB_NONE;
    const auto* found = xcb_render_util_find_visual_format(m_formats, visual);
    return found ? found->format : XCB_NONE;
}

}  // namespace zoriva
