// Composes one display in the X server with RENDER as a CompositionPlan
// says, each kept window from its own pixels, scaled on the way into the
// first pass and then through the rest of the chain of bilinear passes
// (DownscaleChain) into the capture size, the pointer on top; then read into
// frame memory. Stream thread only.
//
// Every picture and pixmap it makes is freed when it is reconfigured or
// destroyed; window pictures when the window is forgotten.
#pragma once

#include <xcb/render.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "X11FrameMemory.hpp"
#include "zoriva/capture/CompositionPlan.hpp"
#include "zoriva/foundation/PixelRect.hpp"
#include "zoriva/foundation/PixelSize.hpp"

namespace zoriva {

class X11Composer {
public:
    // Where a window's pixels come from.
    struct Source {
        xcb_visualid_t visual = 0;
        std::int32_t originX = 0;  // its inside's top-left on the screen, past the border
        std::int32_t originY = 0;
    };
    using Sources = std::unordered_map<xcb_window_t, Source>;

    X11Composer(xcb_connection_t* connection, const xcb_screen_t& screen);
    ~X11Composer();
    X11Composer(const X11Composer&) = delete;
    X11Composer& operator=(const X11Composer&) = delete;

    // Makes the targets that take a display of `display` pixels to `target`;
    // false when the server refused one (none are kept then).
    bool configure(PixelSize display, PixelSize target);
    bool isConfigured() const { return !m_targets.empty(); }

    // Paints `display` (on the screen) into the last target. Failures for
    // windows that just went away come back as ignored errors.
    void compose(const PixelRect& display, const CompositionPlan& plan, const Sources& sources,
                 bool showsCursor);
    // Reads the last target into `block`; false when the read failed.
    bool read(X11FrameMemory::Block& block);

    void forget(xcb_window_t window);

private:
    struct Target {
        xcb_pixmap_t pixmap = XCB_NONE;
        xcb_render_picture_t picture = XCB_NONE;
        PixelSize size{};
    };

    xcb_render_picture_t pictureFor(xcb_window_t window, const Source& source);
    void paintWindows(const PixelRect& display, const CompositionPlan& plan, const Sources& sources);
    void paintCursor(const PixelRect& display);
    void releaseTargets();
    void releaseCursor();
    xcb_render_pictformat_t formatFor(xcb_visualid_t visual) const;

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    const xcb_render_query_pict_formats_reply_t* m_formats;  // owned by xcb-render-util
    xcb_render_pictformat_t m_argb32 = XCB_NONE;
    PixelSize m_displaySize{};
    std::vector<Target> m_targets;
    std::unordered_map<xcb_window_t, xcb_render_picture_t> m_windowPictures;
    // The pointer's image, kept while its serial stays the same.
    std::uint32_t m_cursorSerial = 0;
    xcb_pixmap_t m_cursorPixmap = XCB_NONE;
    xcb_render_picture_t m_cursorPicture = XCB_NONE;
};

}  // namespace zoriva
