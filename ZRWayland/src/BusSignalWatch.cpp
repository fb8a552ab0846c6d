/*
 * Forwards one D-Bus signal to a stored function through a private QObject, Relay, which
 * subscribes in its constructor and unsubscribes in its destructor. The watch owns its Relay
 * alone, so the watch's lifetime bounds delivery. isWatching only reports whether the subscription
 * took.
 */
#include "zoriva/wayland/BusSignalWatch.hpp"

#include <QObject>

namespace zoriva::wayland {

class BusSignalWatch::Relay : public QObject {
    Q_OBJECT

public:
    Relay(QDBusConnection bus, QString service, QString path, QString interface, QString name, Handler handler)
        : m_bus(std::move(bus)),
          m_service(std::move(service)),
          m_path(std::move(path)),
          m_interface(std::move(interface)),
          m_name(std::move(name)),
          m_handler(std::move(handler)) {
        // The string-based SLOT connection is why Relay is a QObject with Q_OBJECT, and why the
        // moc output is included at the end of the file.
        m_isWatching = m_bus.connect(m_service, m_path, m_interface, m_name, this, SLOT(received(QDBusMessage)));
    }

    ~Relay() override {
        // Only a subscription that took is undone.
        if (m_isWatching) m_bus.disconnect(m_service, m_path, m_interface, m_name, this, SLOT(received(QDBusMessage)));
    }

    bool isWatching() const { return m_isWatching; }

private Q_SLOTS:
    void received(const QDBusMessage& message) { m_handler(message); }

private:
    QDBusConnection m_bus;
    QString m_service, m_path, m_interface, m_name;
    Handler m_handler;
    bool m_isWatching = false;
};

BusSignalWatch::BusSignalWatch(QDBusConnection bus, const QString& service, const QString& path,
                               const QString& interface, const QString& name, Handler handler)
    : m_relay(std::make_unique<Relay>(std::move(bus), service, path, interface, name, std::move(handler))) {}

// Defaulted here, where Relay is a complete type, so the unique_ptr can delete it.
BusSignalWatch::~BusSignalWatch() = default;

bool BusSignalWatch::isWatching() const { return m_relay->isWatching(); }

}  // namespace zoriva::wayland

#include "BusSignalWatch.moc"
