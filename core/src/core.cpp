/*
 * Core owns a single Stage and serializes every public call on one mutex, so each call sees the
 * stage between other calls, never part-way through one. The calls that change the stage
 * (dispatch, tick, load_state, salvage_state) run their work through all_or_nothing together with
 * a fallback result: no events, the stage's neutral plan, false, or an empty optional. The
 * read-only calls take the lock and forward straight to the stage.
 */
#include "zoriva/core/core.hpp"

#include "zoriva/core/all_or_nothing.hpp"
#include "zoriva/core/stage.hpp"

namespace zoriva::core {

Core::Core() : stage(std::make_unique<Stage>()) {}

// Defined here, where stage.hpp is included, so the unique_ptr destroys a complete Stage type.
Core::~Core() = default;

std::vector<Event> Core::dispatch(const Command& command, double now) {
    // Every member takes the same mutex, so a dispatch cannot run during a tick, a snapshot or a
    // save.
    std::lock_guard lock(mutex);
    return all_or_nothing(
        *stage, [&] { return stage->dispatch(command, now); },
        [] { return std::vector<Event>{}; });
}

RenderPlan Core::tick(double now) {
    std::lock_guard lock(mutex);
    return all_or_nothing(
        *stage, [&] { return stage->tick(now); }, [&] { return stage->neutral_plan(); });
}

Snapshot Core::snapshot() const {
    std::lock_guard lock(mutex);
    return stage->snapshot();
}

std::vector<Event> Core::drain_events() {
    std::lock_guard lock(mutex);
    return stage->drain_events();
}

std::vector<CaptureNeed> Core::capture_needs() const {
    std::lock_guard lock(mutex);
    return stage->capture_needs();
}

std::string Core::save_state() const {
    std::lock_guard lock(mutex);
    return stage->save_state();
}

bool Core::load_state(std::string_view json) {
    std::lock_guard lock(mutex);
    return all_or_nothing(
        *stage, [&] { return stage->load_state(json); }, [] { return false; });
}

// Parses whatever the salvage step recovers from the JSON, loads that into the stage, and returns
// the salvage record so the caller can see what was recovered.
std::optional<persist::Salvage> Core::salvage_state(std::string_view json) {
    std::lock_guard lock(mutex);
    return all_or_nothing(
        *stage,
        [&]() -> std::optional<persist::Salvage> {
            persist::Salvage salvage = persist::salvage(json);
            stage->load_salvage(salvage);
            return salvage;
        },
        [] { return std::optional<persist::Salvage>{}; });
}

}  // namespace zoriva::core
