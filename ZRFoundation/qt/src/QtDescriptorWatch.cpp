/*
 * Calls the drain on the Qt event loop of the constructing thread whenever the notifier reports
 * the descriptor readable, and each time that loop is about to block, which catches data a reply
 * wait already pulled off the descriptor. A false from the drain stops both.
 */
#include "zoriva/foundation/QtDescriptorWatch.hpp"

#include <QAbstractEventDispatcher>
#include <QThread>

namespace zoriva {

QtDescriptorWatch::QtDescriptorWatch(int descriptor, std::function<bool()> drain)
    : m_drain(std::move(drain)), m_notifier(std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read)) {
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { run(); });
    if (auto* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread())) {
        m_beforeSleep = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, m_notifier.get(),
                                         [this] { run(); });
    }
}

QtDescriptorWatch::~QtDescriptorWatch() { QObject::disconnect(m_beforeSleep); }

void QtDescriptorWatch::run() {
    // Once the notifier is disabled, later calls return at once, so a drain that returned false is
    // never called again.
    if (!m_notifier->isEnabled() || m_drain()) return;
    m_notifier->setEnabled(false);
    QObject::disconnect(m_beforeSleep);
}

}  // namespace zoriva
