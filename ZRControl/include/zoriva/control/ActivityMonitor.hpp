// Feeds the activity reducer from an environment while an output runs and
// hands its signals on one at a time, in the order they were produced, never
// re-entrantly: a signal handler that causes more signals receives them after
// it returns. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "zoriva/control/ActivityEnvironment.hpp"
#include "zoriva/control/ActivityReducer.hpp"
#include "zoriva/control/HotkeyPressLog.hpp"

namespace zoriva {

class ActivityMonitor {
public:
    // Both must outlive the monitor.
    explicit ActivityMonitor(ActivityEnvironment& environment,
                             const HotkeyPressLog& pressLog = HotkeyPressLog::shared());
    ~ActivityMonitor();
    ActivityMonitor(const ActivityMonitor&) = delete;
    ActivityMonitor& operator=(const ActivityMonitor&) = delete;

    std::function<void(const ActivitySignal&)> onSignal;

    bool isRunning() const { return m_isRunning; }
    void start(const std::vector<DisplayDescriptor>& displays);
    // Works whether running or not.
    void update(const std::vector<DisplayDescriptor>& displays);
    void stop();
    // The display under the pointer and the pointer in desk points, right now.
    std::optional<std::pair<DisplayID, Point>> cursorLocation();

    const ActivityReducer& reducer() const { return m_reducer; }

private:
    void handle(ActivityInput input);
    void tick();
    void moveCursor(Point point);
    void observeFrontWindow();
    void emit(std::vector<ActivitySignal> signals);

    ActivityEnvironment& m_environment;
    const HotkeyPressLog& m_pressLog;
    bool m_isRunning = false;
    ActivityReducer m_reducer;
    std::int64_t m_ticks = 0;
    bool m_frontWindowMayHaveChanged = false;
    std::deque<ActivitySignal> m_outbox;
    bool m_isDelivering = false;
    // The environment's sink holds this weakly, so it never reaches a dead monitor.
    std::shared_ptr<ActivityMonitor*> m_self;
};

}  // namespace zoriva
