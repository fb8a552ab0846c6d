/*
 * Subscribes to logind's PrepareForSleep signal on the given bus and calls onWake when the signal
 * carries false. With no connected bus, or a failed connect, it only logs and watches nothing.
 */
#include "SleepWatch.hpp"

#include <QDBusError>

#include "zoriva/foundation/ZRLog.hpp"

namespace zoriva {

namespace {

const QString service = QStringLiteral("org.freedesktop.login1");
const QString path = QStringLiteral("/org/freedesktop/login1");
const QString interface = QStringLiteral("org.freedesktop.login1.Manager");
const QString signal = QStringLiteral("PrepareForSleep");

}  // namespace

SleepWatch::SleepWatch(const QDBusConnection& bus, std::function<void()> onWake)
    : m_bus(bus), m_onWake(std::move(onWake)) {
    const auto log = ZRLog::logger("app");
    if (!m_bus.isConnected()) {
        log->info("No system bus ({}): displays are read again after sleep only when RandR reports a change",
                  m_bus.lastError().message().toStdString());
        return;
    }
    // Records whether the subscription took, so the destructor disconnects only what was
    // connected.
    m_isWatching = m_bus.connect(service, path, interface, signal, this, SLOT(prepareForSleep(bool)));
    if (!m_isWatching) log->info("Cannot watch the login manager for sleep: {}", m_bus.lastError().message().toStdString());
}

SleepWatch::~SleepWatch() {
    if (m_isWatching) m_bus.disconnect(service, path, interface, signal, this, SLOT(prepareForSleep(bool)));
}

void SleepWatch::prepareForSleep(bool sleeping) {
    // The signal's true arrives before sleep and is ignored; only false, the wake, calls back.
    if (!sleeping) m_onWake();
}

}  // namespace zoriva
