/*
 * Each call on a WaylandDesk goes to the DeskSession it owns, which starts the processes in the
 * constructor and ends them when the desk is destroyed. processIDs lists the session's process
 * group again from /proc on every call. arrange reads mutter's current state over the desk's bus,
 * builds one logical monitor per placement using the monitor's current or preferred mode, and
 * sends it back with that state's serial through ApplyMonitorsConfig. processEventsUntil runs the
 * Qt event loop until a predicate holds or the time allowed runs out.
 */
#include "zoriva/wayland/testing/WaylandDesk.hpp"

#include <algorithm>
#include <stdexcept>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QEventLoop>
#include <QTimer>

#include "DeskSession.hpp"
#include "ProcessSweep.hpp"
#include "zoriva/wayland/CurrentStateReply.hpp"
#include "zoriva/wayland/MutterDisplayConfig.hpp"

namespace {

// The argument types of ApplyMonitorsConfig: a(iiduba(ssa{sv})).
struct MonitorChoice {
    // Marshalled as (ssa{sv}): the connector name, a mode id taken from the current state, and an
    // empty property map.
    QString connector;
    QString mode;
    QVariantMap properties;
};

// The field order in the operators below sets the D-Bus signature, so a change there changes what
// mutter receives.
struct LogicalChoice {
    std::int32_t x = 0;
    std::int32_t y = 0;
    double scale = 1;
    std::uint32_t transform = 0;
    bool primary = false;
    QList<MonitorChoice> monitors;
};

QDBusArgument& operator<<(QDBusArgument& out, const MonitorChoice& choice) {
    out.beginStructure();
    out << choice.connector << choice.mode << choice.properties;
    out.endStructure();
    return out;
}

// qDBusRegisterMetaType needs both directions, so each type has a reading operator even though
// only writing is used here.
const QDBusArgument& operator>>(const QDBusArgument& in, MonitorChoice& choice) {
    in.beginStructure();
    in >> choice.connector >> choice.mode >> choice.properties;
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const LogicalChoice& choice) {
    out.beginStructure();
    out << choice.x << choice.y << choice.scale << choice.transform << choice.primary << choice.monitors;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, LogicalChoice& choice) {
    in.beginStructure();
    in >> choice.x >> choice.y >> choice.scale >> choice.transform >> choice.primary >> choice.monitors;
    in.endStructure();
    return in;
}

}  // namespace

// The macro must sit at global scope, outside the library namespace. It lets QVariant::fromValue
// hold these types.
Q_DECLARE_METATYPE(MonitorChoice)
Q_DECLARE_METATYPE(LogicalChoice)

namespace zoriva::wayland::testing {

namespace {

// Marking this noreturn lets modeFor end on a call to fail with no return statement.
[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

// The current mode of the monitor on `connector`, else its preferred one.
QString modeFor(const DisplayConfigState& state, const std::string& connector) {
    const auto monitor = std::find_if(state.monitors.begin(), state.monitors.end(),
                                      [&](const Monitor& m) { return m.details.connector == connector; });
    if (monitor == state.monitors.end()) fail("The desk has no monitor " + connector);
    // The first pass looks for the current mode and the second for the preferred one. A monitor
    // that has no mode marked current therefore comes back lit at its preferred mode.
    for (const bool current : {true, false}) {
        for (const MonitorMode& mode : monitor->modes) {
            if (current ? mode.isCurrent : mode.isPreferred) return QString::fromStdString(mode.id);
        }
    }
    fail(connector + " has neither a current nor a preferred mode");
}

}  // namespace

// Throws std::runtime_error when the session cannot start. The defaulted destructor destroys the
// session, which ends its processes and removes its directory.
WaylandDesk::WaylandDesk(WaylandDeskOptions options)
    : m_session(std::make_unique<DeskSession>(options.monitors)) {}

WaylandDesk::~WaylandDesk() = default;

QDBusConnection WaylandDesk::bus() const { return m_session->bus(); }

const std::string& WaylandDesk::busAddress() const { return m_session->busAddress(); }

const std::string& WaylandDesk::waylandDisplay() const { return m_session->waylandDisplay(); }

std::filesystem::path WaylandDesk::directory() const { return m_session->directory(); }

std::filesystem::path WaylandDesk::runtimeDirectory() const { return m_session->runtimeDirectory(); }

std::vector<std::string> WaylandDesk::environment() const { return m_session->environment(); }

std::vector<pid_t> WaylandDesk::processIDs() const { return groupProcesses(m_session->processGroup()); }

void WaylandDesk::arrange(const std::vector<MonitorPlacement>& placements) {
    // The list types must be registered, along with the structures, before
    // QVariant::fromValue(logical) can be marshalled.
    qDBusRegisterMetaType<MonitorChoice>();
    qDBusRegisterMetaType<QList<MonitorChoice>>();
    qDBusRegisterMetaType<LogicalChoice>();
    qDBusRegisterMetaType<QList<LogicalChoice>>();

    // The serial and the mode ids used below both come from this one reading.
    const CurrentStateReading reading = MutterDisplayConfig(bus()).currentState();
    if (!reading.state) fail("Cannot read the desk's layout: " + reading.refusal);
    QList<LogicalChoice> logical;
    // Monitors not named in any placement get no logical monitor. The test below expects them to
    // be turned off.
    for (const MonitorPlacement& placement : placements) {
        logical.push_back({.x = placement.x,
                           .y = placement.y,
                           .scale = placement.scale,
                           .transform = placement.transform,
                           .primary = placement.primary,
                           .monitors = {{QString::fromStdString(placement.connector),
                                         modeFor(*reading.state, placement.connector), {}}}});
    }
    constexpr std::uint32_t temporary = 1;
    QDBusMessage call = QDBusMessage::createMethodCall("org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
                                                       "org.gnome.Mutter.DisplayConfig", "ApplyMonitorsConfig");
    // The serial lets mutter refuse a layout built on an older state.
    call << reading.state->serial << temporary << QVariant::fromValue(logical) << QVariantMap();
    // An error reply and a timeout are both non-reply messages, so both end up in fail.
    const QDBusMessage reply = bus().call(call, QDBus::Block, MutterDisplayConfig::answerMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        fail("mutter refused the layout: " + reply.errorMessage().toStdString());
    }
}

// Returns true as soon as done() holds, even after the deadline. Returns false on the first check
// past it.
bool WaylandDesk::processEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds patience) {
    // Without the timer, WaitForMoreEvents could block forever. With it, a false result comes at
    // most about 20 ms after the deadline.
    QTimer wake;  // lets the wait below return to check the deadline
    wake.start(20);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

}  // namespace zoriva::wayland::testing
