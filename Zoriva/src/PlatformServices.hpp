// The platform under the Stage engine on one X display: the main thread's X
// connection and its event router on the Qt loop, the display notices and
// probe (RandR's, or mutter's DisplayConfig in a GNOME Wayland session, as
// SessionChoice decides), the hotkey system, the activity environment, the session's OpenGL
// context (the share group of both compositors and the outputs) and what
// makes the engine's services from them. Main thread; everything here must
// outlive the engine made over it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "SessionChoice.hpp"
#include "WakeNotifications.hpp"
#include "zoriva/control/X11ActivityEnvironment.hpp"
#include "zoriva/control/X11HotkeySystem.hpp"
#include "zoriva/engine/StageEngine.hpp"
#include "zoriva/render/GlContext.hpp"
#include "zoriva/topology/DisplayConfigNotifications.hpp"
#include "zoriva/topology/DisplayConfigProbe.hpp"
#include "zoriva/topology/DisplayProbe.hpp"
#include "zoriva/topology/RandrNotifications.hpp"
#include "zoriva/topology/X11DesktopScale.hpp"
#include "zoriva/x11/EventRouter.hpp"
#include "zoriva/x11/X11Connection.hpp"

namespace zoriva {

class QtDescriptorWatch;
class Scheduler;
class SettingsStore;

class PlatformServices {
public:
    // Takes the open connection; `mainLoop` and `defaults` must outlive this.
    // `onServerGone` runs once, on the loop, when the connection breaks.
    PlatformServices(std::unique_ptr<x11::X11Connection> connection, Scheduler& mainLoop,
                     SettingsStore& defaults, std::function<void()> onServerGone);
    ~PlatformServices();
    PlatformServices(const PlatformServices&) = delete;
    PlatformServices& operator=(const PlatformServices&) = delete;

    x11::X11Connection& connection() { return *m_connection; }
    WakeNotifications& notifications() { return m_notifications; }
    X11HotkeySystem& hotkeySystem() { return m_hotkeySystem; }

    // The engine's services over this platform; made once.
    StageEngine::Services engineServices();

private:
    void makeGlContext();
    std::vector<DisplayDescriptor> readDisplays(const std::set<std::uint32_t>& virtualIDs);

    std::unique_ptr<x11::X11Connection> m_connection;
    Scheduler& m_mainLoop;
    SettingsStore& m_defaults;
    x11::EventRouter m_router;
    std::unique_ptr<QtDescriptorWatch> m_watch;
    SessionChoice m_session;
    RandrNotifications m_randr;
    // Both set when the displays come from mutter.
    std::unique_ptr<DisplayConfigNotifications> m_displayConfigNotices;
    std::unique_ptr<DisplayConfigProbe> m_displayConfigProbe;
    WakeNotifications m_notifications;
    X11DesktopScale m_scale;
    DisplayProbe m_probe;
    X11HotkeySystem m_hotkeySystem;
    X11ActivityEnvironment m_activityEnvironment;
    std::shared_ptr<GlContext> m_gl;
    std::string m_glUnavailable;  // why there is no context, when there is none
};

}  // namespace zoriva
