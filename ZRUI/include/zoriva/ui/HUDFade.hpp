// The HUD fades to a faint presence when the presenter leaves it alone and
// comes back at once when the pointer returns. Times are seconds on the
// scheduler's clock. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <ostream>

#include "zoriva/foundation/Scheduler.hpp"

namespace zoriva {

struct HUDFadeState {
    bool isPointerInside = false;
    double lastContact = 0;   // when the presenter last touched the panel
    double idleDelay = 4.0;   // seconds without contact before fading
    double idleOpacity = 0.35;

    bool operator==(const HUDFadeState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const HUDFadeState& state);

class HUDFade {
public:
    // Called with the panel's new opacity, only when it changes.
    using OpacitySetter = std::function<void(double)>;

    HUDFade(Scheduler& scheduler, OpacitySetter setOpacity, HUDFadeState state = {});
    ~HUDFade();
    HUDFade(const HUDFade&) = delete;
    HUDFade& operator=(const HUDFade&) = delete;

    // Full opacity while the pointer rests on the panel; it never fades then.
    void pointerEntered();
    // Starts the idle wait from now.
    void pointerExited();
    // The presenter moved the panel: a contact, so the idle wait starts again.
    void panelMoved();
    // Fades `idleDelay` after the last contact unless the pointer is inside;
    // replaces any pending fade.
    void scheduleFade();

    const HUDFadeState& state() const { return m_state; }
    double opacity() const { return m_opacity; }
    bool isFadePending() const { return m_pending.has_value(); }

private:
    void cancelFade();
    void setOpacity(double opacity);

    Scheduler& m_scheduler;
    OpacitySetter m_setOpacity;
    HUDFadeState m_state;
    double m_opacity = 1;
    std::optional<Scheduler::TimerID> m_pending;
};

}  // namespace zoriva
