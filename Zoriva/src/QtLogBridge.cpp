/*
 * Installs a Qt message handler that sends every Qt message to the "qt" logger, mapping Qt's
 * severities onto the log's levels. Warnings drop to info, and the broken X11 connection line
 * drops to debug.
 */
#include "QtLogBridge.hpp"

#include <QString>
#include <QtGlobal>

#include "zoriva/foundation/ZRLog.hpp"

namespace zoriva {

namespace {

void toLog(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Made on the first message, then shared by every later call.
    static const auto log = ZRLog::logger("qt");
    const std::string text = message.toStdString();
    // The application says this itself, with what became of the state.
    if (message.startsWith(QLatin1String("The X11 connection broke"))) {
        log->debug("{}", text);
        return;
    }
    switch (type) {
    case QtDebugMsg: log->debug("{}", text); break;
    case QtInfoMsg: log->info("{}", text); break;
    // Qt warnings are logged at info, not at warning.
    case QtWarningMsg: log->info("{}", text); break;
    case QtCriticalMsg:
    case QtFatalMsg: log->error("{}", text); break;
    }
}

}  // namespace

void routeQtMessagesToLog() { qInstallMessageHandler(&toLog); }

}  // namespace zoriva
