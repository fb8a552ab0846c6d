// The core facade: commands and time in; render plans, snapshots, capture
// needs and events out. Any thread may call any method; one lock serialises
// the calls, and each mutating call is all-or-nothing. Never throws.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zoriva/core/api.hpp"
#include "zoriva/core/persist.hpp"

namespace zoriva::core {

class Stage;

class Core {
public:
    Core();
    ~Core();
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    // Applies one command at `now` (monotonic seconds) and returns every
    // pending event, this command's last. Empty if the call failed.
    std::vector<Event> dispatch(const Command& command, double now);
    // The plan to draw at `now`. A failed call returns no tiles and the
    // largest generation.
    RenderPlan tick(double now);
    Snapshot snapshot() const;
    std::vector<Event> drain_events();
    std::vector<CaptureNeed> capture_needs() const;
    std::string save_state() const;
    // False, changing nothing, unless `json` is a valid saved state.
    bool load_state(std::string_view json);
    // For a document `load_state` refused: adds the never-share marks it
    // still holds and, unless they are complete, keeps displays unshared
    // until the presenter decides what to share. What was read; none, changing
    // nothing, if the call failed.
    std::optional<persist::Salvage> salvage_state(std::string_view json);

private:
    mutable std::mutex mutex;
    std::unique_ptr<Stage> stage;
};

}  // namespace zoriva::core
