/*
 * Drives `eventually` with a wait that blocks in processEvents until an event arrives; the 20 ms
 * repeating timer is that event when nothing else comes, so `done` is rechecked at that rate.
 */
#include "zoriva/foundation/RunEventLoopUntil.hpp"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "zoriva/foundation/Eventually.hpp"

namespace zoriva::testing {

bool runEventLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds patience) {
    QTimer wake;
    wake.start(20);
    return eventually(
        done,
        [](std::chrono::milliseconds) {
            // Returning true keeps `eventually` looping, so only `done` or the deadline ends the
            // loop.
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            return true;
        },
        patience);
}

}  // namespace zoriva::testing
