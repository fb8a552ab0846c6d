// The window over the virtual display on X11: override-redirect, so no window
// manager moves, frames or hides it; WM_CLASS "zoriva" and _NET_WM_PID, so
// capture leaves it out; black until a picture is presented, each picture
// drawn through OpenGL in the compositor's share group.
//
// Any client may unmap, move, lower or destroy another's window, or raise its
// own over it. While shown, the cover puts itself back: any child of the root
// that is mapped, restacked or reparented makes it check the stacking order
// and rise again when needed; unmapped it maps itself again, moved it returns
// to its frame, destroyed it makes a new window. Each time it shows the last
// picture again once the server exposes it. Only a new window that cannot be
// made is reported, through onLost.
#pragma once

#include <array>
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

    // The window now; another one after the first was destroyed.
    xcb_window_t window() const { return m_window; }

private:
    void subscribe(x11::EventRouter& router);
    // False when the server refused the window.
    bool createWindow();
    void nameWindow();
    void configured(const xcb_configure_notify_event_t& configure);
    void unmapped();
    void destroyed();
    void keepOnTop();
    void raise();
    void mapAndRaise();

    x11::X11Connection& m_connection;
    std::shared_ptr<const GlContext> m_glContext;
    std::string m_title;
    Rect m_frame;
    xcb_window_t m_window = XCB_NONE;
    bool m_isVisible = false;
    std::shared_ptr<Surface> m_shown;
    std::unique_ptr<GlWindowPresenter> m_presenter;  // none without an X11 context
    std::array<x11::EventRouter::Subscription, 8> m_subscriptions;
};

}  // namespace zoriva
