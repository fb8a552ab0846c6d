// The Stage window on X11: an ordinary, resizable, dark top-level window
// (WM_CLASS "zoriva", titled "Zoriva") that a meeting application shares as a
// window. Each presented picture is drawn into it through a GlWindowPresenter,
// scaled to fit and letterboxed in black. Its frame is kept in the settings
// store under the autosave name when it stops and restored when it starts.
// Closing it stops the sink and then calls onClose, on a later turn of the
// main loop. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "zoriva/sinks/ActivityAssertion.hpp"
#include "zoriva/sinks/StageWindowOutput.hpp"

namespace zoriva {

class GlContext;
class Scheduler;
class SettingsStore;

namespace x11 {
class EventRouter;
class X11Connection;
}  // namespace x11

class StageWindowSink final : public StageWindowOutput {
public:
    class StartError : public std::runtime_error {
    public:
        enum class Kind : std::uint8_t {
            invalidCanvas,
            // The window or its GL presentation could not be made; a window
            // that would stay black is not offered as a running output.
            cannotShow,
        };
        StartError(Kind kind, PixelSize canvas, const std::string& reason);
        Kind kind() const { return m_kind; }
        PixelSize canvas() const { return m_canvas; }

    private:
        Kind m_kind;
        PixelSize m_canvas;
    };

    static constexpr std::string_view defaultTitle = "Zoriva";
    static constexpr std::string_view defaultFrameAutosaveName = "app.zoriva.stage-window";

    // Every reference must outlive the sink; `gl` must be on the connection's
    // X display. No autosave name: the frame is not remembered.
    StageWindowSink(x11::X11Connection& connection, x11::EventRouter& router, Scheduler& scheduler,
                    SettingsStore& settings, std::shared_ptr<const GlContext> gl,
                    std::string title = std::string(defaultTitle),
                    std::optional<std::string> frameAutosaveName = std::string(defaultFrameAutosaveName));
    ~StageWindowSink() override;
    StageWindowSink(const StageWindowSink&) = delete;
    StageWindowSink& operator=(const StageWindowSink&) = delete;

    SinkKind kind() const override { return SinkKind::stageWindow; }
    bool isRunning() const override { return m_window != nullptr; }
    // Failed once the window is gone or cannot be drawn into; it then keeps
    // what it showed, or nothing when it was destroyed.
    [[nodiscard]] PresentResult present(const std::shared_ptr<Surface>& surface) override;
    // Throws StartError. While running, a new canvas reshapes the window.
    void start(PixelSize canvas) override;
    void stop() override;

    const std::optional<PixelSize>& canvas() const { return m_canvas; }
    // The X window while running.
    std::optional<std::uint32_t> window() const;
    // Raises the window and asks the window manager to activate it.
    void bringToFront();
    // One canvas pixel per window pixel.
    bool showsNativePixels() const;
    // Sizes the window to the canvas, or the canvas fitted into the work area
    // when that is smaller; the top-left corner stays.
    void resizeToNativePixels();

private:
    struct Window;

    void reshape(PixelSize canvas);
    void requestClose();
    PresentResult show();

    x11::X11Connection& m_connection;
    x11::EventRouter& m_router;
    Scheduler& m_scheduler;
    SettingsStore& m_settings;
    std::shared_ptr<const GlContext> m_gl;
    std::string m_title;
    std::optional<std::string> m_frameAutosaveName;
    std::optional<PixelSize> m_canvas;
    std::unique_ptr<Window> m_window;
    ActivityAssertion m_activity{"sinks.window"};
    // Lets a posted close request see whether the sink still exists.
    std::shared_ptr<StageWindowSink*> m_alive;
};

}  // namespace zoriva
