// Runs `drain` on the Qt event loop whenever `descriptor` is readable and
// each time the loop is about to sleep: a library that reads the descriptor
// itself (xcb, waiting for a reply) may queue events without the descriptor
// turning readable again. When `drain` returns false the watch stops for
// good, so a dead connection is not polled in a busy loop.
#pragma once

#include <functional>
#include <memory>

#include <QMetaObject>
#include <QSocketNotifier>

#include "zoriva/foundation/Scheduler.hpp"

namespace zoriva {

class QtDescriptorWatch final : public Scheduler::Watch {
public:
    // Needs a QCoreApplication; lives on the thread that makes it.
    QtDescriptorWatch(int descriptor, std::function<bool()> drain);
    ~QtDescriptorWatch() override;
    QtDescriptorWatch(const QtDescriptorWatch&) = delete;
    QtDescriptorWatch& operator=(const QtDescriptorWatch&) = delete;

    bool isWatching() const { return m_notifier->isEnabled(); }

private:
    void run();

    std::function<bool()> m_drain;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QMetaObject::Connection m_beforeSleep;
};

}  // namespace zoriva
