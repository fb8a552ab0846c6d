// Shows the compositor's pictures in one X window: a context of its own in
// the compositor's share group draws the picture's texture into an EGL window
// surface of the window, one textured draw and a swap per picture, with
// nothing read back to the CPU.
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
#include <string>
#include <string_view>

#include "zoriva/foundation/PixelSize.hpp"
#include "zoriva/foundation/RGBA.hpp"
#include "zoriva/foundation/Rect.hpp"
#include "zoriva/foundation/Surface.hpp"
#include "zoriva/render/GlContext.hpp"

namespace zoriva {

class GlWindowPresenter {
public:
    // For `window` on the context's X display (the context must be on the X11
    // platform). Null, with the reason logged, when the window does not exist
    // or EGL refuses a context or surface for it.
    static std::unique_ptr<GlWindowPresenter> make(std::shared_ptr<const GlContext> context,
                                                   std::uint32_t window, std::string_view logCategory);
    ~GlWindowPresenter();
    GlWindowPresenter(const GlWindowPresenter&) = delete;
    GlWindowPresenter& operator=(const GlWindowPresenter&) = delete;

    // The window's size in pixels as its surface has it now (it follows the
    // window's resizes); zero once the window is gone.
    PixelSize windowSize() const;

    // Clears the window to `background` and draws the picture scaled
    // (bilinear) into `destination`, in window pixels with y down (edges
    // rounded to whole pixels). False when the surface is refused or the
    // window or a context is gone; the window then keeps what it showed.
    bool present(const std::shared_ptr<Surface>& surface, const Rect& destination, RGBA background);

    // True once the window went away or a context was lost; never false again.
    bool isBroken() const { return m_broken; }
    std::uint32_t window() const { return m_window; }

private:
    struct Gl;

    GlWindowPresenter(std::shared_ptr<const GlContext> context, std::uint32_t window, std::string_view logCategory);
    bool create();
    bool draw(std::uint32_t texture, const Rect& destination, RGBA background);
    void fail(std::string_view reason);
    void refuse(std::string_view reason);

    std::shared_ptr<const GlContext> m_share;
    std::uint32_t m_window;
    std::string m_logCategory;
    void* m_config = nullptr;
    void* m_context = nullptr;
    void* m_surface = nullptr;
    std::unique_ptr<Gl> m_gl;
    bool m_broken = false;
    bool m_refusedOnce = false;
};

}  // namespace zoriva
