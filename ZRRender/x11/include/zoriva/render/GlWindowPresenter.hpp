// Shows the compositor's pictures in one X window, from a context of its own
// in the compositor's share group, by one of two routes:
// - an EGL window surface: one textured draw and a swap, nothing read back
//   to the CPU. GPUs take this route.
// - shared memory: the same draw into a texture of the window's size, read
//   into an MIT-SHM segment the X server copies from. A software renderer
//   takes this route when the server allows it: its window surface would
//   send every frame through the socket, which costs the server more than
//   the whole read-back.
//
// The window's owner tells the presenter the window's size, from its own
// configure requests or from ConfigureNotify, and that the window was
// destroyed, from DestroyNotify; the presenter asks the server nothing per
// picture. A picture drawn at a size the window just left is clipped or
// leaves a strip, until the owner's next present after ConfigureNotify.
//
// Only GlSurfaces of the same share group are shown: any other surface is
// refused, because uploading CPU pixels here would hide a picture that never
// came from the compositor (and a texture name of another share group names
// some other texture). Failures are logged once each under the category the
// owner gives, never thrown. Main thread only; whatever context was current
// before a call is current again after it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "zoriva/foundation/PixelSize.hpp"
#include "zoriva/foundation/RGBA.hpp"
#include "zoriva/foundation/Rect.hpp"
#include "zoriva/foundation/Surface.hpp"
#include "zoriva/render/GlContext.hpp"

namespace zoriva {

class GlSurface;
class SharedWindowImage;

class GlWindowPresenter {
public:
    enum class Route : std::uint8_t { windowSurface, sharedMemory };

    // For `window` on the context's X display (the context must be on the X11
    // platform), `size` pixels large. `route` none: shared memory on a
    // software renderer when the server takes it, else the window surface.
    // Null, with the reason logged, when the window does not exist, or EGL
    // refuses a context or surface for it, or the route asked for cannot be
    // taken.
    static std::unique_ptr<GlWindowPresenter> make(std::shared_ptr<const GlContext> context,
                                                   std::uint32_t window, PixelSize size,
                                                   std::string_view logCategory,
                                                   std::optional<Route> route = std::nullopt);
    ~GlWindowPresenter();
    GlWindowPresenter(const GlWindowPresenter&) = delete;
    GlWindowPresenter& operator=(const GlWindowPresenter&) = delete;

    // The window's size in pixels, as its owner last told it.
    PixelSize windowSize() const { return m_size; }
    // The window's owner learnt a new size. Sizes below one pixel are ignored.
    void resize(PixelSize size);
    // The window's owner learnt that the window was destroyed: nothing is
    // drawn for it any more (isBroken).
    void windowDestroyed();
    Route route() const { return m_route; }

    // Clears the window to `background` and draws the picture scaled
    // (bilinear) into `destination`, in window pixels with y down (edges
    // rounded to whole pixels). False when the surface is refused or the
    // window or a context is gone; the window then keeps what it showed.
    bool present(const std::shared_ptr<Surface>& surface, const Rect& destination, RGBA background);

    // Blocks until the X server has put every picture presented so far into
    // the window: one round trip. For tests and measurements; the main loop
    // never needs it.
    void finish();

    // True once the window went away or a context was lost; never false again.
    bool isBroken() const { return m_broken; }
    std::uint32_t window() const { return m_window; }

private:
    struct Gl;

    GlWindowPresenter(std::shared_ptr<const GlContext> context, std::uint32_t window, PixelSize size,
                      std::string_view logCategory);
    bool create(std::optional<Route> route);
    bool chooseRoute(std::optional<Route> wanted);
    bool drawToWindow(std::uint32_t texture, const Rect& destination, RGBA background);
    bool drawToSharedMemory(const GlSurface& picture, const Rect& destination, RGBA background);
    bool fillsOneForOne(const GlSurface& picture, const Rect& destination) const;
    void drawPicture(std::uint32_t texture, const Rect& destination, RGBA background, bool topRowFirst);
    bool targetFor(PixelSize size);
    void fail(std::string_view reason);
    void refuse(std::string_view reason);

    std::shared_ptr<const GlContext> m_share;
    std::uint32_t m_window;
    PixelSize m_size;
    std::string m_logCategory;
    Route m_route = Route::windowSurface;
    void* m_config = nullptr;
    void* m_context = nullptr;
    void* m_surface = nullptr;  // the window surface route only
    std::unique_ptr<Gl> m_gl;
    std::unique_ptr<SharedWindowImage> m_image;  // the shared memory route only
    bool m_broken = false;
    bool m_refusedOnce = false;
};

std::ostream& operator<<(std::ostream& out, GlWindowPresenter::Route route);

}  // namespace zoriva
