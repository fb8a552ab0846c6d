/*
 * Owns the HUD and tally surfaces built for one model, and handles only the ToggleHUD intent by
 * toggling the HUD and returning true; every other intent returns false.
 */
#include "zoriva/widgets/DirectorSurfaces.hpp"

#include <utility>
#include <variant>

namespace zoriva {

DirectorSurfaces::DirectorSurfaces(StageModel& model, SettingsStore& settings, Scheduler& scheduler,
                                   HUDOptions options)
    : m_hud(model, settings, scheduler, std::move(options)), m_tallies(model, scheduler) {}

bool DirectorSurfaces::handle(const UserIntent& intent) {
    if (!std::holds_alternative<intent::ToggleHUD>(intent)) return false;
    m_hud.toggle();
    return true;
}

}  // namespace zoriva
