// When the presenter last pressed one of the application's own hotkeys, so
// the activity monitor does not count that press as typing. Main thread only.
#pragma once

#include <optional>

namespace zoriva {

class HotkeyPressLog {
public:
    // Media-clock seconds of the last own hotkey press; none before the first.
    std::optional<double> lastPress{};

    // The one the hotkey centre writes and the activity monitor reads.
    static HotkeyPressLog& shared();
};

}  // namespace zoriva
