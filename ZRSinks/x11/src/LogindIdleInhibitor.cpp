/*
 * Asks logind's Manager.Inhibit over the system bus for an "idle" lock in "block" mode, waiting at
 * most answerMilliseconds on the calling thread, and keeps a duplicate of the descriptor that
 * comes back. The object holds the lock for its lifetime and closes that descriptor in its
 * destructor.
 */
#include "LogindIdleInhibitor.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QString>

namespace zoriva {

std::unique_ptr<LogindIdleInhibitor> LogindIdleInhibitor::take(std::string_view reason, std::string& error) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        error = "no system bus (" + bus.lastError().message().toStdString() + ")";
        return nullptr;
    }
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                                      "org.freedesktop.login1.Manager", "Inhibit");
    call << QString("idle") << QString("Zoriva")
         << QString::fromUtf8(reason.data(), qsizetype(reason.size())) << QString("block");
    // A timeout or an error reply is not a ReplyMessage and yields no lock.
    const QDBusMessage reply = bus.call(call, QDBus::Block, answerMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        error = "logind did not grant the lock (" + reply.errorMessage().toStdString() + ")";
        return nullptr;
    }
    const QVariant answer = reply.arguments().value(0);
    if (!answer.canConvert<QDBusUnixFileDescriptor>()) {
        error = "logind answered without a lock";
        return nullptr;
    }
    const auto descriptor = answer.value<QDBusUnixFileDescriptor>();
    // F_DUPFD_CLOEXEC makes a descriptor of our own, separate from the one the reply object holds
    // and closed on exec, so programs started later do not keep the lock.
    const int lock = descriptor.isValid() ? fcntl(descriptor.fileDescriptor(), F_DUPFD_CLOEXEC, 0) : -1;
    if (lock < 0) {
        error = "logind answered without a lock";
        return nullptr;
    }
    return std::unique_ptr<LogindIdleInhibitor>(new LogindIdleInhibitor(lock));
}

LogindIdleInhibitor::~LogindIdleInhibitor() { close(m_lock); }

}  // namespace zoriva
