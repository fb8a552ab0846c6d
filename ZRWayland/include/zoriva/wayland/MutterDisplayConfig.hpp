// The session bus client of mutter's org.gnome.Mutter.DisplayConfig: the
// current monitor layout, and a watch on its MonitorsChanged signal. Calls
// block for at most `answerMilliseconds`; use from the thread whose Qt loop
// should receive the watch's signals.
#pragma once

#include <functional>
#include <memory>

#include <QDBusConnection>

#include "zoriva/wayland/BusSignalWatch.hpp"
#include "zoriva/wayland/CurrentStateReply.hpp"

namespace zoriva::wayland {

class MutterDisplayConfig {
public:
    static constexpr int answerMilliseconds = 2000;

    explicit MutterDisplayConfig(QDBusConnection bus) : m_bus(std::move(bus)) {}

    // The layout, or why it could not be read (no mutter on the bus, a
    // malformed reply).
    CurrentStateReading currentState() const;
    // `changed` runs after each layout change mutter announces.
    std::unique_ptr<BusSignalWatch> watchMonitorsChanged(std::function<void()> changed) const;

private:
    QDBusConnection m_bus;
};

}  // namespace zoriva::wayland
