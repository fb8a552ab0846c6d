/*
 * Calls mutter's DisplayConfig on a stored bus connection: currentState makes one blocking
 * GetCurrentState call and leaves every judgement of the reply to readCurrentState, and
 * watchMonitorsChanged wraps a BusSignalWatch on MonitorsChanged.
 */
#include "zoriva/wayland/MutterDisplayConfig.hpp"

#include <QDBusError>

namespace zoriva::wayland {

namespace {

const QString service = QStringLiteral("org.gnome.Mutter.DisplayConfig");
const QString path = QStringLiteral("/org/gnome/Mutter/DisplayConfig");
const QString interface = QStringLiteral("org.gnome.Mutter.DisplayConfig");

}  // namespace

CurrentStateReading MutterDisplayConfig::currentState() const {
    // Without a connection no call is made; the refusal carries the bus's last error.
    if (!m_bus.isConnected()) return {.refusal = "no session bus (" + m_bus.lastError().message().toStdString() + ")"};
    const QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, "GetCurrentState");
    return readCurrentState(m_bus.call(call, QDBus::Block, answerMilliseconds));
}

std::unique_ptr<BusSignalWatch> MutterDisplayConfig::watchMonitorsChanged(std::function<void()> changed) const {
    return std::make_unique<BusSignalWatch>(m_bus, service, path, interface, "MonitorsChanged",
                                            [changed = std::move(changed)](const QDBusMessage&) { changed(); });
}

}  // namespace zoriva::wayland
