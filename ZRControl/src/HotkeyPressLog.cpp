/*
 * Provides one process-wide HotkeyPressLog, created on first use.
 */
#include "zoriva/control/HotkeyPressLog.hpp"

namespace zoriva {

HotkeyPressLog& HotkeyPressLog::shared() {
    static HotkeyPressLog log;
    return log;
}

}  // namespace zoriva
