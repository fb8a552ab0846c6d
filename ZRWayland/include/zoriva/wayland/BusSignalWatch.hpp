// Hands one D-Bus signal to a function while the watch lives:
//
//   BusSignalWatch watch(bus, "org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
//                        "org.gnome.Mutter.DisplayConfig", "MonitorsChanged",
//                        [](const QDBusMessage&) { ... });
//
// Signals arrive through the Qt event loop of the thread that made the watch.
// The function does not run after the watch is destroyed.
#pragma once

#include <functional>
#include <memory>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

namespace zoriva::wayland {

class BusSignalWatch {
public:
    using Handler = std::function<void(const QDBusMessage&)>;

    BusSignalWatch(QDBusConnection bus, const QString& service, const QString& path, const QString& interface,
                   const QString& name, Handler handler);
    ~BusSignalWatch();
    BusSignalWatch(const BusSignalWatch&) = delete;
    BusSignalWatch& operator=(const BusSignalWatch&) = delete;

    // False when the bus refused the match rule (no connection, say).
    bool isWatching() const;

    class Relay;

private:
    std::unique_ptr<Relay> m_relay;
};

}  // namespace zoriva::wayland
