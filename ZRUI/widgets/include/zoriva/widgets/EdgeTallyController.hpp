// Keeps one edge tally window per display in the snapshot, along the
// display's edge and in its state. A burst of model or screen changes costs
// one refresh on the next turn of the main loop. Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zoriva/foundation/DisplayID.hpp"
#include "zoriva/foundation/Scheduler.hpp"
#include "zoriva/ui/EdgeTallyEntry.hpp"
#include "zoriva/ui/StageModel.hpp"

class QObject;

namespace zoriva {

class EdgeTallyWindow;

class EdgeTallyController {
public:
    // Reads a sentence to assistive technology.
    using Announcer = std::function<void(const std::string&)>;

    EdgeTallyController(StageModel& model, Scheduler& scheduler);
    ~EdgeTallyController();
    EdgeTallyController(const EdgeTallyController&) = delete;
    EdgeTallyController& operator=(const EdgeTallyController&) = delete;

    // Observes the model and the screens and reconciles at once.
    void start();
    // Closes every window and forgets what was shown.
    void stop();
    bool isRunning() const { return m_isRunning; }

    // With an announcer, each new snapshot's changes are announced.
    void setAnnouncer(Announcer announcer) { m_announce = std::move(announcer); }

    // Windows showing a state other than hidden.
    std::size_t visibleTallyCount() const;
    std::size_t windowCount() const { return m_windows.size(); }
    // None for a display without a window.
    EdgeTallyWindow* window(const DisplayID& display) const;
    const std::map<DisplayID, EdgeTallyEntry>& shown() const { return m_shown; }

private:
    void modelChanged(StageModel::Field field);
    void watchScreens();
    void scheduleRefresh(bool forced);
    void refresh();
    void reconcile(const std::vector<EdgeTallyEntry>& entries, bool forced);
    void announce();

    StageModel& m_model;
    Scheduler& m_scheduler;
    std::map<DisplayID, std::unique_ptr<EdgeTallyWindow>> m_windows;
    std::map<DisplayID, EdgeTallyEntry> m_shown;
    std::optional<StageSnapshot> m_lastSnapshot;
    bool m_isRunning = false;
    bool m_isRefreshScheduled = false;
    bool m_isForced = false;
    Announcer m_announce;
    std::optional<StageModel::ObserverID> m_observer;
    std::unique_ptr<QObject> m_screenWatch;
    // A refresh posted before a stop or the controller's end finds it expired.
    std::shared_ptr<bool> m_generation;
};

}  // namespace zoriva
