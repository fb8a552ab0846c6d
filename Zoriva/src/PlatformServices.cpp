/*
 * Builds the platform under the Stage engine on one X display. The constructor sets up the
 * connection, event router, session choice, display notices and probes, scale, hotkeys and
 * activity environment in member order. It then puts the router's descriptor on the Qt loop and
 * tries to make the shared OpenGL context. engineServices hands the engine services built over
 * these members, most holding references to them, so this object must outlive the engine. Display
 * reads go to the DisplayConfig probe when the session chose that source, and to the X11 probe
 * otherwise.
 */
#include "PlatformServices.hpp"

#include <unistd.h>

#include <QDBusConnection>

#include "SessionProbe.hpp"
#include "zoriva/capture/CaptureService.hpp"
#include "zoriva/capture/X11CaptureBackend.hpp"
#include "zoriva/capture/X11CapturePermission.hpp"
#include "zoriva/control/X11Desktop.hpp"
#include "zoriva/foundation/QtDescriptorWatch.hpp"
#include "zoriva/foundation/ZRLog.hpp"
#include "zoriva/render/GlCompositor.hpp"
#include "zoriva/sinks/StageWindowSink.hpp"
#include "zoriva/sinks/VirtualDisplaySink.hpp"
#include "zoriva/sinks/X11VirtualDisplayDesk.hpp"
#include "zoriva/topology/TopologyService.hpp"

namespace zoriva {

namespace {

// Windows of this WM_CLASS are Zoriva's own and never captured.
constexpr const char* ownWindowClass = "zoriva";

// Yields a T only when `wanted` and null otherwise, so optional members can still be set in the
// initializer list.
template <class T, class... Arguments>
std::unique_ptr<T> makeIf(bool wanted, Arguments&&... arguments) {
    return wanted ? std::make_unique<T>(std::forward<Arguments>(arguments)...) : nullptr;
}

}  // namespace

// The initializers depend on the header's declaration order: m_session is set before the two
// DisplayConfig members test it. m_notifications then binds to the DisplayConfig notices when they
// exist, and to RandR's otherwise.
PlatformServices::PlatformServices(std::unique_ptr<x11::X11Connection> connection, Scheduler& mainLoop,
                                   SettingsStore& defaults, std::function<void()> onServerGone)
    : m_connection(std::move(connection)),
      m_mainLoop(mainLoop),
      m_defaults(defaults),
      m_router(*m_connection),
      m_session(chooseSession(readSessionEnvironment([] { return QDBusConnection::sessionBus(); }))),
      m_randr(*m_connection, m_router, mainLoop),
      m_displayConfigNotices(makeIf<DisplayConfigNotifications>(m_session.displays == DisplaySource::displayConfig,
                                                                QDBusConnection::sessionBus(), mainLoop)),
      m_displayConfigProbe(makeIf<DisplayConfigProbe>(m_session.displays == DisplaySource::displayConfig,
                                                      QDBusConnection::sessionBus())),
      m_notifications(m_displayConfigNotices ? static_cast<DisplayNotifications&>(*m_displayConfigNotices) : m_randr),
      m_scale(*m_connection, m_router),
      m_probe(*m_connection, [this] { return m_scale.pixelsPerPoint(); }),
      m_hotkeySystem(*m_connection, m_router),
      m_activityEnvironment(*m_connection, m_router, mainLoop, [this] { return m_scale.pixelsPerPoint(); }) {
    ZRLog::logger("app")->info("Session: {}, displays from {}", name(m_session.type), name(m_session.displays));
    m_router.setOnBroken(std::move(onServerGone));
    // Scale changes always reach the RandR notices, even when the DisplayConfig notices serve as
    // m_notifications.
    m_scale.onChange = [this] { m_randr.desktopScaleChanged(); };
    // Made in the body, after the router exists, so the watch calls dispatchPending only on a
    // fully built router.
    m_watch = std::make_unique<QtDescriptorWatch>(m_router.fileDescriptor(), [this] { return m_router.dispatchPending(); });
    makeGlContext();
}

PlatformServices::~PlatformServices() = default;

// A missing context is not fatal here. m_gl stays null, the reason is kept, and makeCompositor
// throws it again when the engine asks for a compositor.
void PlatformServices::makeGlContext() {
    try {
        m_gl = GlContext::makeOnX11(m_connection->displayName().c_str());
    } catch (const Compositor::CreationError& error) {
        m_glUnavailable = error.what();
    }
}

std::vector<DisplayDescriptor> PlatformServices::readDisplays(const std::set<std::uint32_t>& virtualIDs) {
    // Both engineServices entries use this one function, so topology and the engine read displays
    // from the same source.
    return m_displayConfigProbe ? m_displayConfigProbe->readDisplays(virtualIDs) : m_probe.readDisplays(virtualIDs);
}

StageEngine::Services PlatformServices::engineServices() {
    // The display name is copied once and passed to the capture backend and the permission check.
    const std::string display = m_connection->displayName();
    auto topology = TopologyService::make(m_mainLoop, m_notifications,
                                          [this](const std::set<std::uint32_t>& ids) { return readDisplays(ids); });
    // The window and display sinks get the same, possibly null, context as the compositor.
    return {
        .topology = topology,
        .readDisplays = [this](const std::set<std::uint32_t>& ids) { return readDisplays(ids); },
        .capture = std::make_unique<CaptureService>(
            std::make_shared<X11CaptureBackend>(display, std::uint32_t(::getpid())), m_mainLoop, ownWindowClass),
        .permission = std::make_unique<X11CapturePermission>(m_defaults, display),
        .hotkeys = std::make_unique<HotkeyCenter>(m_hotkeySystem, m_mainLoop),
        .activity = std::make_unique<ActivityMonitor>(m_activityEnvironment),
        .windowSink = std::make_unique<StageWindowSink>(*m_connection, m_router, m_mainLoop, m_defaults, m_gl),
        .displaySink = std::make_unique<VirtualDisplaySink>(
            "Zoriva", m_mainLoop, std::make_unique<X11VirtualDisplayDesk>(*m_connection, m_router, m_gl)),
        .desktop = std::make_unique<X11Desktop>(*m_connection, [this] { return m_scale.pixelsPerPoint(); }),
        .makeCompositor = [context = m_gl, reason = m_glUnavailable]() -> std::unique_ptr<Compositor> {
            // The lambda captured copies of the context pointer and the reason, so it throws the
            // reason kept by makeGlContext whenever there was no context.
            if (!context) throw Compositor::CreationError(reason);
            return std::make_unique<GlCompositor>(context, nullptr);
        },
    };
}

}  // namespace zoriva
