/*
 * Saves the panel's corner when the user moves it, but not when code moves it inside place().
 */
#include "zoriva/ui/HUDPositionMemory.hpp"

#include "zoriva/ui/HUDPlacement.hpp"

namespace zoriva {

void HUDPositionMemory::place(const std::function<void()>& move) {
    // Restores the previous flag rather than clearing it, so nested place() calls keep saving
    // suppressed until the outermost one ends.
    const bool wasPlacing = m_isPlacing;
    m_isPlacing = true;
    if (move) move();
    m_isPlacing = wasPlacing;
}

bool HUDPositionMemory::panelMoved(Point topLeft) {
    if (m_isPlacing) return false;
    HUDPlacement::saveTopLeft(m_settings, topLeft);
    return true;
}

}  // namespace zoriva
