/*
 * Fades the heads-up panel to its idle opacity after a quiet spell. Entering cancels any pending
 * fade and restores full opacity. Leaving or moving the panel records the contact time and
 * schedules a fade. At most one scheduled fade is held at a time, because scheduling first cancels
 * the previous one.
 */
#include "zoriva/ui/HUDFade.hpp"

#include <algorithm>
#include <utility>

namespace zoriva {

HUDFade::HUDFade(Scheduler& scheduler, OpacitySetter setOpacity, HUDFadeState state)
    : m_scheduler(scheduler), m_setOpacity(std::move(setOpacity)), m_state(state) {}

// Cancels the pending callback, which captures this.
HUDFade::~HUDFade() { cancelFade(); }

void HUDFade::pointerEntered() {
    m_state.isPointerInside = true;
    cancelFade();
    setOpacity(1);
}

void HUDFade::pointerExited() {
    m_state.isPointerInside = false;
    m_state.lastContact = m_scheduler.now();
    scheduleFade();
}

void HUDFade::panelMoved() {
    m_state.lastContact = m_scheduler.now();
    scheduleFade();
}

void HUDFade::scheduleFade() {
    cancelFade();
    // While the pointer is inside, no fade is scheduled, so a panel move under the pointer never
    // dims it.
    if (m_state.isPointerInside) return;
    // Waits only what remains of idleDelay since the last contact, never less than zero. Example:
    // contact at 10, delay 3 and now 11 give a wait of 2.
    const double wait = std::max(0.0, m_state.lastContact + m_state.idleDelay - m_scheduler.now());
    m_pending = m_scheduler.after(wait, [this] {
        // Cleared before dimming so that a later cancelFade does not cancel a handle that has
        // already fired.
        m_pending.reset();
        setOpacity(m_state.idleOpacity);
    });
}

void HUDFade::cancelFade() {
    if (!m_pending) return;
    m_scheduler.cancel(*m_pending);
    m_pending.reset();
}

void HUDFade::setOpacity(double opacity) {
    // Skips repeated values, so the setter hears only changes.
    if (opacity == m_opacity) return;
    m_opacity = opacity;
    if (m_setOpacity) m_setOpacity(opacity);
}

std::ostream& operator<<(std::ostream& out, const HUDFadeState& state) {
    return out << "HUDFadeState(" << (state.isPointerInside ? "inside" : "outside")
               << ", last contact " << state.lastContact << ", idle after " << state.idleDelay
               << " s to " << state.idleOpacity << ")";
}

}  // namespace zoriva
