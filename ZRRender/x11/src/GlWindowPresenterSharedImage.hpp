// The X side of presenting through shared memory: a connection of its own to
// the window's display, one MIT-SHM segment of the window's size and a
// ShmPutImage per picture. On a software renderer an EGL window surface
// pushes every frame through the socket with PutImage, which costs the X
// server a copy out of the socket and a page fault per page; from shared
// memory the server copies once.
//
// The connection is its own so that the server's answers (completion
// events, and the BadDrawable of a window that went away) come back here
// instead of to Xlib's fatal error handler. A segment is written only after
// the server finished reading it for the previous picture.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include "zoriva/foundation/PixelSize.hpp"
#include "zoriva/x11/ShmSegment.hpp"

namespace zoriva {

class SharedWindowImage {
public:
    // For `window` on the display `displayName`; none, with `why` set, when
    // the server cannot take BGRA pictures from shared memory for it (no
    // MIT-SHM 1.2, a window that is not 24-bit TrueColor with 32-bit
    // little-endian pixels, or no such window).
    static std::unique_ptr<SharedWindowImage> make(const std::string& displayName, std::uint32_t window,
                                                   std::string& why);
    ~SharedWindowImage();
    SharedWindowImage(const SharedWindowImage&) = delete;
    SharedWindowImage& operator=(const SharedWindowImage&) = delete;

    // How long the main loop waits for the server to finish reading a
    // picture before the window counts as unable to take more: a stopped or
    // stuck server must not keep a Panic from the other outputs.
    static constexpr std::chrono::seconds completionPatience{2};

    // The memory to write the next picture of `size` into, BGRA rows top to
    // bottom without padding; empty when no segment of that size can be
    // made, the connection broke or the server did not finish reading the
    // previous picture within `completionPatience` (`failure` says why).
    std::span<std::uint8_t> pixels(PixelSize size);
    // Puts what `pixels` gave into the window's top-left corner.
    void put();
    // Waits, at most `completionPatience`, until the server has handled every picture put so far.
    void finish();
    // Why the window can take no more pictures (it went away, or the
    // connection broke); none while it can.
    const std::optional<std::string>& failure() const { return m_failure; }

private:
    SharedWindowImage(xcb_connection_t* connection, std::uint32_t window, std::uint8_t completion);
    bool allocate(PixelSize size);
    void waitForCompletion();
    void handle(xcb_generic_event_t* event);

    xcb_connection_t* m_connection;
    std::uint32_t m_window;
    std::uint8_t m_completion;  // the response type of ShmCompletion
    xcb_gcontext_t m_gc = 0;
    std::unique_ptr<x11::ShmSegment> m_segment;
    PixelSize m_size{};
    bool m_pending = false;
    std::optional<std::string> m_failure;
};

}  // namespace zoriva
