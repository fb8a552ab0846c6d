/*
 * Tracks a press-and-hold confirmation from times the caller passes in: press starts it, poll
 * fires once the hold reaches duration, and release polls a last time and then ends the press.
 */
#include "zoriva/ui/HoldToConfirm.hpp"

#include <algorithm>

#include "zoriva/foundation/OrNone.hpp"

namespace zoriva {

void HoldToConfirm::press(double at) {
    pressedAt = at;
    hasFired = false;
}

bool HoldToConfirm::poll(double at) {
    // Fires at most once per press; the negated comparison also refuses a NaN elapsed time.
    if (!pressedAt || hasFired || !(at - *pressedAt >= duration)) return false;
    hasFired = true;
    return true;
}

bool HoldToConfirm::release(double at) {
    const bool fired = poll(at);
    pressedAt.reset();
    return fired;
}

double HoldToConfirm::progress(double at) const {
    // Stays full after firing, even after release, until the next press clears hasFired.
    if (hasFired) return 1;
    if (!pressedAt) return 0;
    if (duration <= 0) return 1;
    const double fraction = (at - *pressedAt) / duration;
    return fraction > 0 ? std::min(fraction, 1.0) : 0;  // NaN reads as 0
}

std::ostream& operator<<(std::ostream& out, const HoldToConfirm& hold) {
    return out << "HoldToConfirm(" << hold.duration << " s, pressed at " << OrNone{hold.pressedAt}
               << (hold.hasFired ? ", fired" : "") << ")";
}

}  // namespace zoriva
