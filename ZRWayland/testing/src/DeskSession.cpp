/*
 * Builds and tears down one headless GNOME session in a fresh temporary directory. start launches
 * the bus, mutter, PipeWire, WirePlumber and the portal backend in that order, all in the first
 * process's group, and waits for the bus, mutter and the portal to answer, throwing with the log
 * tails when one does not. end disconnects, unmounts the document portal, ends the launched
 * processes newest first, sweeps the group and adopted orphans, then deletes the directory.
 */
#include "DeskSession.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>

#include "ProcessSweep.hpp"

namespace zoriva::wayland::testing {

namespace {

using x11::testing::ChildProcess;
using namespace std::chrono_literals;

constexpr auto busTimeout = 10s;
constexpr auto mutterTimeout = 20s;
constexpr auto portalTimeout = 30s;
constexpr auto endGrace = 3000ms;

// Numbers desks across threads; the number makes the connection name unique within the process,
// and together with the pid the Wayland display unique across parallel runs.
std::atomic<int> deskCount{0};

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

std::filesystem::path makeDirectory() {
    const char* base = std::getenv("TMPDIR");
    // TMPDIR when set and non-empty, else /tmp; mkdtemp fills in the XXXXXX in place, so pattern
    // becomes the new directory's path.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zoriva-wayland-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) fail("Cannot make a desk directory: " + std::string(std::strerror(errno)));
    return pattern;
}

// dbus-daemon prints its address, then a newline, once it listens.
std::string readLine(int descriptor, std::chrono::milliseconds patience) {
    std::string text;
    // One deadline covers every read, so a line arriving in pieces still ends after patience.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (text.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd watch{.fd = descriptor, .events = POLLIN, .revents = 0};
        if (left.count() <= 0 || poll(&watch, 1, int(left.count())) <= 0) return {};
        char buffer[256];
        const ssize_t count = read(descriptor, buffer, sizeof buffer);
        // End of file, as when the bus exits and closes its end of the pipe, or a read error gives
        // an empty string, which startBus treats as failure.
        if (count <= 0) return {};
        text.append(buffer, std::size_t(count));
    }
    return text.substr(0, text.find('\n'));
}

std::string monitorArgument(const VirtualMonitor& monitor) {
    std::ostringstream text;
    text << monitor.width << "x" << monitor.height << "@" << monitor.refreshHz;
    return text.str();
}

template <class Ready>
bool poll(Ready ready, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // Checks before sleeping, so a condition that already holds costs no wait; after that it is
    // rechecked every 50 ms until the deadline passes.
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

}  // namespace

DeskSession::DeskSession(const std::vector<VirtualMonitor>& monitors) : m_directory(makeDirectory()) {
    const int number = deskCount++;
    m_waylandDisplay = "zoriva-desk-" + std::to_string(getpid()) + "-" + std::to_string(number);
    m_busName = QString("zoriva-wayland-desk-%1").arg(number);
    try {
        start(monitors);
    } catch (...) {
        // A throwing constructor runs no destructor, so whatever already started is ended here
        // before rethrowing.
        end();
        throw;
    }
}

DeskSession::~DeskSession() { end(); }

std::vector<std::string> DeskSession::environment() const {
    const std::string home = (m_directory / "home").string();
    // The bus address comes from the runtime directory rather than m_busAddress, so the bus itself
    // can be launched with this environment.
    return {"XDG_RUNTIME_DIR=" + runtimeDirectory().string(),
            "XDG_SESSION_TYPE=wayland",
            "XDG_CURRENT_DESKTOP=GNOME",
            "WAYLAND_DISPLAY=" + m_waylandDisplay,
            "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (runtimeDirectory() / "bus").string(),
            "HOME=" + home,
            "XDG_CONFIG_HOME=" + home + "/.config",
            "XDG_DATA_HOME=" + home + "/.local/share",
            "XDG_STATE_HOME=" + home + "/.local/state",
            "XDG_CACHE_HOME=" + home + "/.cache",
            "GSETTINGS_BACKEND=memory"};
}

// The first launched process, the bus, leads the group; -1 before any is launched, which launch
// turns into 0 and end treats as no group.
pid_t DeskSession::processGroup() const { return m_processes.empty() ? -1 : m_processes.front()->pid(); }

void DeskSession::start(const std::vector<VirtualMonitor>& monitors) {
    if (monitors.empty() || monitors.size() > WaylandDesk::maxMonitors) fail("A Wayland desk has one to four monitors");
    std::filesystem::create_directory(runtimeDirectory());
    std::filesystem::permissions(runtimeDirectory(), std::filesystem::perms::owner_all);
    std::filesystem::create_directories(m_directory / "home");
    // Orphans of the desk, such as the bus's children once the bus ends, come back here to be reaped.
    prctl(PR_SET_CHILD_SUBREAPER, 1);

    // Order matters: every later process is launched with the bus's address, and mutter and the
    // portal are checked through it.
    startBus();
    startMutter(monitors);
    m_processes.push_back(launch("pipewire.log", {"pipewire"}));
    m_processes.push_back(launch("wireplumber.log", {"wireplumber"}));
    m_processes.push_back(launch("portal-gnome.log", {"/usr/libexec/xdg-desktop-portal-gnome"}));
    awaitPortal();
}

std::unique_ptr<ChildProcess> DeskSession::launch(const std::string& log, std::vector<std::string> arguments,
                                                  int keepDescriptor) {
    // The first process gets group 0 and every later one the first's pid, which puts the desk's
    // processes in one group.
    return std::make_unique<ChildProcess>(ChildProcess::Launch{
        .arguments = std::move(arguments),
        .environment = environment(),
        // Not the X display of a HeadlessDesk in the same test: this session has none.
        .unset = {"DISPLAY"},
        .outputFile = (m_directory / log).string(),
        .keepDescriptor = keepDescriptor,
        .processGroup = processGroup() < 0 ? 0 : processGroup()});
}

void DeskSession::startBus() {
    int ready[2];
    // O_CLOEXEC keeps both ends out of programs exec'd later; the write end reaches the bus
    // through keepDescriptor.
    if (pipe2(ready, O_CLOEXEC) != 0) fail("pipe failed");
    try {
        auto bus = launch("bus.log", {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=3",
                                      "--address=unix:path=" + (runtimeDirectory() / "bus").string()},
                          ready[1]);
        m_processes.push_back(std::move(bus));
    } catch (...) {
        close(ready[0]);
        close(ready[1]);
        throw;
    }
    // Closing the parent's write end lets readLine see end of file if the bus dies without
    // printing, instead of waiting out busTimeout.
    close(ready[1]);
    m_busAddress = readLine(ready[0], busTimeout);
    close(ready[0]);
    if (m_busAddress.empty()) fail("The session bus did not start:\n" + logTails());
    // The connection is kept under m_busName, which end disconnects.
    const QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(m_busAddress), m_busName);
    if (!bus.isConnected()) fail("Cannot connect to the desk's bus: " + bus.lastError().message().toStdString());
}

void DeskSession::startMutter(const std::vector<VirtualMonitor>& monitors) {
    std::vector<std::string> arguments{"mutter", "--headless", "--wayland", "--no-x11",
                                       "--wayland-display=" + m_waylandDisplay};
    for (const VirtualMonitor& monitor : monitors) {
        arguments.push_back("--virtual-monitor");
        arguments.push_back(monitorArgument(monitor));
    }
    m_processes.push_back(launch("mutter.log", std::move(arguments)));
    ChildProcess& mutter = *m_processes.back();
    QDBusConnectionInterface* names = bus().interface();
    // Stops waiting early when mutter exits, so a crash fails at once rather than after
    // mutterTimeout.
    const bool up = poll([&] { return !mutter.isRunning() || names->isServiceRegistered("org.gnome.Mutter.ScreenCast"); },
                         mutterTimeout);
    if (!up || !mutter.isRunning()) fail("mutter did not start:\n" + logTails());
}

// The portal itself is started by the bus on this first call, and answers
// once it has found GNOME's backend.
void DeskSession::awaitPortal() {
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                                       "org.freedesktop.DBus.Properties", "Get");
    call << QString("org.freedesktop.portal.ScreenCast") << QString("version");
    const bool answered = poll(
        [&] {
            // Each try blocks up to 5 s and poll retries until portalTimeout; only a uint version
            // counts as an answer.
            const QDBusMessage reply = bus().call(call, QDBus::Block, 5000);
            return reply.type() == QDBusMessage::ReplyMessage &&
                   reply.arguments().value(0).value<QDBusVariant>().variant().typeId() == QMetaType::UInt;
        },
        portalTimeout);
    if (!answered) fail("The portal did not answer:\n" + logTails());
}

void DeskSession::end() {
    // Taken before m_processes is emptied, since processGroup reads its first entry.
    const pid_t group = processGroup();
    QDBusConnection::disconnectFromBus(m_busName);
    // The document portal's FUSE mount would keep the directory from going.
    umount2((runtimeDirectory() / "doc").c_str(), MNT_DETACH);
    // A snapshot from before anything is terminated, merged below with what remains in the group
    // and the adopted orphans.
    std::vector<pid_t> started = group > 0 ? groupProcesses(group) : std::vector<pid_t>{};
    while (!m_processes.empty()) {
        // Newest first, so the bus is the last launched process to end.
        m_processes.back()->terminate(endGrace);
        m_processes.pop_back();
    }
    if (group > 0) {
        std::vector<pid_t> left = groupProcesses(group);
        for (const std::vector<pid_t>& more : {started, adoptedStrays()}) left.insert(left.end(), more.begin(), more.end());
        endProcesses(left, endGrace);
    }
    std::error_code ignored;
    // The error_code form keeps remove_all from throwing here.
    std::filesystem::remove_all(m_directory, ignored);
}

std::string DeskSession::logTails() const {
    std::string tails;
    for (const char* name : {"bus.log", "mutter.log", "pipewire.log", "wireplumber.log", "portal-gnome.log"}) {
        std::ifstream in(m_directory / name);
        if (!in) continue;
        std::stringstream text;
        text << in.rdbuf();
        const std::string all = text.str();
        // Keeps the last 1500 characters of each log: a 4000-character log gives characters 2500
        // onward; logs not yet written are skipped.
        tails += std::string("--- ") + name + "\n" + all.substr(all.size() > 1500 ? all.size() - 1500 : 0);
    }
    return tails;
}

}  // namespace zoriva::wayland::testing
