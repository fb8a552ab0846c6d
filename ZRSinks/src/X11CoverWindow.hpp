// The window over the virtual display on X11: override-redirect, so no window
// manager moves, frames or hides it; WM_CLASS "zoriva" and _NET_WM_PID, so
// capture leaves it out; black until a picture is presented, each picture
// drawn through OpenGL in the compositor's share group. While shown it stays
// above every other window: any child of the root that is mapped or restacked
// makes it check the stacking order and rise again when needed.
#pragma once

#include <memory>
#include <string>

#include <xcb/xcb.h>

#include "zoriva/render/GlContext.hpp"
#include "zoriva/render/GlWindowPresenter.hpp"
#include "zoriva/sinks/VirtualDisplayDesk.hpp"
#include "zoriva/x11/EventRouter.hpp"
#include "zoriva/x11/X11Connection.hpp"

namespace zoriva {

class X11CoverWindow final : public CoverWindow {
public:
    X11CoverWindow(x11::X11Connection& connection, x11::EventRouter& router,
                   std::shared_ptr<const GlContext> glContext, const std::string& title, const Rect& frame);
    // Destroys the window.
    ~X11CoverWindow() override;
    X11CoverWindow(const X11CoverWindow&) = delete;
    X11CoverWindow& operator=(const X11CoverWindow&) = delete;

    void setFrame(const Rect& frame) override;
    std::optional<Rect> frame() override;
    void show() override;
    void hide() override;
    bool isVisible() const override { return m_isVisible; }
    bool present(const std::shared_ptr<Surface>& surface) override;

    xcb_window_t window() const { return m_window; }

private:
    void nameWindow(const std::string& title);
    void keepOnTop(xcb_window_t changed);
    void raise();

    x11::X11Connection& m_connection;
    std::shared_ptr<const GlContext> m_glContext;
    xcb_window_t m_window = XCB_NONE;
    bool m_isVisible = false;
    std::unique_ptr<GlWindowPresenter> m_presenter;  // none without an X11 context
    x11::EventRouter::Subscription m_restacked;
    x11::EventRouter::Subscription m_destroyed;
    x11::EventRouter::Subscription m_mapped;
    x11::EventRouter::Subscription m_entered;
};

}  // namespace zoriva
