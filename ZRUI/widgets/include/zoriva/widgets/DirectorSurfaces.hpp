// The HUD and the edge tallies of one running application, for its shell to
// own: the HUD appears on `toggleHUD` (or whenever the model's isHUDVisible is
// set), the tallies run between start and stop.
//
//   const bool still = DesktopMotion::desktopReducesMotion();  // once, at start
//   DirectorSurfaces surfaces(engine.model(), settings, scheduler,
//                             {.reducesMotion = [still] { return still; }, .shortcuts = ...});
//   surfaces.start();                 // after the engine started
//   if (surfaces.handle(intent)) ...  // an intent the engine passed to the shell
//   surfaces.stop();                  // before the engine stops
#pragma once

#include "zoriva/foundation/Scheduler.hpp"
#include "zoriva/foundation/SettingsStore.hpp"
#include "zoriva/foundation/UserIntent.hpp"
#include "zoriva/ui/StageModel.hpp"
#include "zoriva/widgets/EdgeTallyController.hpp"
#include "zoriva/widgets/HUDController.hpp"

namespace zoriva {

class DirectorSurfaces {
public:
    DirectorSurfaces(StageModel& model, SettingsStore& settings, Scheduler& scheduler, HUDOptions options = {});

    void start() { m_tallies.start(); }
    void stop() { m_tallies.stop(); }

    // True when `intent` was the HUD's to act on (toggleHUD).
    bool handle(const UserIntent& intent);

    HUDController& hud() { return m_hud; }
    EdgeTallyController& tallies() { return m_tallies; }

private:
    HUDController m_hud;
    EdgeTallyController m_tallies;
};

}  // namespace zoriva
