// Hears the login manager announce the end of a sleep (logind's
// PrepareForSleep(false) on the system bus), so the displays are read again
// once the machine is back. Without a bus, or without logind, nothing is
// heard and RandR's own notices remain. Main thread.
#pragma once

#include <functional>

#include <QDBusConnection>
#include <QObject>

namespace zoriva {

class SleepWatch final : public QObject {
    Q_OBJECT

public:
    // On `bus`; logs once and watches nothing when the bus is not connected.
    SleepWatch(const QDBusConnection& bus, std::function<void()> onWake);
    ~SleepWatch() override;

    bool isWatching() const { return m_isWatching; }

private Q_SLOTS:
    void prepareForSleep(bool sleeping);

private:
    QDBusConnection m_bus;
    std::function<void()> m_onWake;
    bool m_isWatching = false;
};

}  // namespace zoriva
