// Runs the Qt event loop until a condition holds, checked after each pass of
// the loop, or until a generous limit.
#pragma once

#include <functional>

#include <QEventLoop>
#include <QTimer>

namespace zoriva::testing {

// Returns `done()` as it stands when the loop stops.
inline bool runEventLoopUntil(const std::function<bool()>& done, int limitMilliseconds = 5000) {
    QEventLoop loop;
    QTimer::singleShot(limitMilliseconds, &loop, &QEventLoop::quit);
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    check.start(0);
    if (!done()) loop.exec();
    return done();
}

}  // namespace zoriva::testing
