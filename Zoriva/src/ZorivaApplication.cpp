#include "ZorivaApplication.hpp"

#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <memory>

#include <QApplication>
#include <QDBusConnection>

#include "InstanceServer.hpp"
#include "PlatformServices.hpp"
#include "QSettingsStore.hpp"
#include "QtLogBridge.hpp"
#include "SleepWatch.hpp"
#include "StagePictureImage.hpp"
#include "TerminationSignals.hpp"
#include "zoriva/engine/StageEngine.hpp"
#include "zoriva/foundation/QtScheduler.hpp"
#include "zoriva/foundation/ZRLog.hpp"
#include "zoriva/host/RandrOurMonitors.hpp"
#include "zoriva/widgets/CheckBoxStyle.hpp"
#include "zoriva/widgets/DesktopMotion.hpp"
#include "zoriva/widgets/DirectorSurfaces.hpp"
#include "zoriva/widgets/InterfaceShell.hpp"
#include "zoriva/widgets/KeymapEntries.hpp"
#include "zoriva/widgets/QtKeyPosition.hpp"

namespace zoriva {

namespace {

constexpr int largeAllocationBytes = 1 << 20;

constexpr const char* serverGoneLine = "The X server went away; Zoriva is ending with its state saved";

// Everything Zoriva runs, in the order it is made; it goes in reverse.
class Session {
public:
    Session(std::unique_ptr<x11::X11Connection> connection, OwnedInstance instance);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    int exec();

    // Saves the state when the process is ending by a path that skips the
    // normal stop: the X server went away and Qt or Xlib ends the process itself.
    static void lastWords();

private:
    void interfaceIntent(const UserIntent& intent);
    void showKeys();
    KeyRecorder keyRecorder();
    void comeForward();
    void instanceIntent(const UserIntent& intent, IntentAnswer answer);
    void quit(const char* why);
    void serverGone();
    void endLoop(int status);
    void saveStateNow();

    static HUDOptions hudOptions();

    static Session* s_running;  // the live session, for `lastWords`

    std::shared_ptr<spdlog::logger> m_log = ZRLog::logger("app");
    QtScheduler m_mainLoop;
    QSettingsStore m_defaults{QSettingsStore::settingsFile(), m_mainLoop};
    PlatformServices m_platform;
    std::shared_ptr<StageEngine> m_engine;
    InterfaceShell m_shell;
    DirectorSurfaces m_surfaces;
    InstanceServer m_instanceServer;
    TerminationSignals m_signals;
    SleepWatch m_sleep;
    bool m_isQuitting = false;
    bool m_stateSaved = false;
    int m_exitStatus = 0;
};

Session* Session::s_running = nullptr;

Session::Session(std::unique_ptr<x11::X11Connection> connection, OwnedInstance instance)
    : m_platform(std::move(connection), m_mainLoop, m_defaults, [this] { serverGone(); }),
      m_engine(StageEngine::make(m_mainLoop, m_defaults, m_platform.engineServices())),
      m_shell(m_engine->model, m_defaults, [this] { return m_mainLoop.now(); }),
      m_surfaces(m_engine->model, m_defaults, m_mainLoop, hudOptions()),
      m_instanceServer(std::move(instance),
                       {.intent = [this](const UserIntent& intent,
                                         IntentAnswer answer) { instanceIntent(intent, std::move(answer)); },
                        .show = [this] { comeForward(); }}),
      m_signals([this](int signal) { quit(::strsignal(signal)); }),
      m_sleep(QDBusConnection::systemBus(), [this] { m_platform.notifications().systemDidWake(); }) {
    m_engine->onInterfaceIntent = [this](const UserIntent& intent) { interfaceIntent(intent); };
    m_shell.setPreviewReader(&stagePictureImage);
    m_shell.setKeyRecorder(keyRecorder());
    m_engine->hotkeys().onChange = [this] { showKeys(); };
    s_running = this;
}

Session::~Session() { s_running = nullptr; }

// The desktop's motion setting is read once, at start.
HUDOptions Session::hudOptions() {
    const bool reducesMotion = DesktopMotion::desktopReducesMotion();
    return {.reducesMotion = [reducesMotion] { return reducesMotion; }};
}

int Session::exec() {
    // A host killed with its application leaves its monitor; none of ours runs yet.
    host::removeStaleMonitors(m_platform.connection());
    m_engine->start();
    m_shell.start();
    m_surfaces.start();
    QApplication::exec();
    m_surfaces.stop();
    m_engine->stop();
    m_stateSaved = true;
    if (m_exitStatus == ZorivaApplication::serverGoneStatus) {
        // Releasing X resources on a dead server only fails, and Xlib ends
        // the process on the first failure with lines of its own.
        (void)m_defaults.flush(SettingsWriter::quitPatience);
        m_log->flush();
        ::_exit(m_exitStatus);
    }
    m_log->info("Ended");
    return m_exitStatus;
}

void Session::interfaceIntent(const UserIntent& intent) {
    if (std::holds_alternative<intent::Quit>(intent)) return quit("asked to quit");
    if (!m_shell.handle(intent)) m_surfaces.handle(intent);
}

void Session::showKeys() {
    const StageHotkeys& hotkeys = m_engine->hotkeys();
    m_shell.setKeymap(keymapEntries(hotkeys.bindings(), hotkeys.conflicts()));
}

// Keys are read where they sit on the keyboard, through the X keymap, so that
// the recorded key is the one the hotkey grabs whatever the layout.
KeyRecorder Session::keyRecorder() {
    return {
        .keyOf = [this](const QKeyEvent& event) -> std::optional<KeyCode> {
            const quint32 code = event.nativeScanCode();
            if (code > 0 && code < 256) {
                if (const auto key = m_platform.hotkeySystem().keyAt(std::uint8_t(code))) return key;
            }
            return usKeyPosition(event.key());
        },
        .recording = [this](bool recording) { m_engine->hotkeys().suspend(recording); },
        .record = [this](std::size_t index, const KeyCombination& combination) -> std::optional<std::string> {
            const auto refused = m_engine->hotkeys().rebind(index, combination);
            return refused ? std::optional(refusalWords(*refused)) : std::nullopt;
        },
    };
}

void Session::comeForward() {
    m_log->info("Asked to come forward");
    m_shell.bringForward();
}

void Session::instanceIntent(const UserIntent& intent, IntentAnswer answer) {
    if (m_isQuitting) return answer({"not taken now"});
    m_engine->handle(intent, std::move(answer));
}

void Session::quit(const char* why) {
    if (m_isQuitting) return;
    m_log->info("Quitting: {}", why);
    endLoop(0);
}

void Session::serverGone() {
    if (m_isQuitting) return;
    saveStateNow();
    m_log->error(serverGoneLine);
    endLoop(ZorivaApplication::serverGoneStatus);
}

void Session::endLoop(int status) {
    m_isQuitting = true;
    m_exitStatus = status;
    QApplication::exit(status);
}

void Session::saveStateNow() {
    if (m_stateSaved) return;
    if (m_engine->persistsState) m_defaults.setString(StageEngine::stateKey, m_engine->core().save_state());
    m_stateSaved = true;
}

void Session::lastWords() {
    Session* session = s_running;
    if (session == nullptr) return;
    session->saveStateNow();
    (void)session->m_defaults.flush(SettingsWriter::quitPatience);
    if (session->m_exitStatus != ZorivaApplication::serverGoneStatus) session->m_log->error(serverGoneLine);
    session->m_log->flush();
    // Static destructors would run under threads that are still working.
    ::_exit(ZorivaApplication::serverGoneStatus);
}

}  // namespace

int ZorivaApplication::run(int argc, char** argv, OwnedInstance instance) {
    // Pictures of several megabytes come and go (the software renderer's
    // textures and targets, frames) in sizes that change with the canvas and
    // the displays. Under glibc's sliding threshold they move into the heap
    // once one has been freed, and the heap fragments: each canvas change
    // left 1 to 2 MB more resident for good. Mapped on their own, they are
    // given back whole.
    mallopt(M_MMAP_THRESHOLD, largeAllocationBytes);
    auto opened = x11::X11Connection::open();
    if (!opened.connection) {
        std::cerr << "zoriva: " << opened.error << "\n";
        return noDisplayStatus;
    }
    // Zoriva's windows are X11 windows, whatever else the session offers.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    routeQtMessagesToLog();
    QApplication application(argc, argv);
    QApplication::setApplicationName("zoriva");
    QApplication::setStyle(new CheckBoxStyle);
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt ends the process by itself when its X connection breaks.
    std::atexit(&Session::lastWords);
    Session session(std::move(opened.connection), std::move(instance));
    return session.exec();
}

}  // namespace zoriva
