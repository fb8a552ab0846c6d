// Remembers where the presenter put the HUD, and only that: moves the
// application makes itself (placing the panel on show or after a screen
// change) are never saved back.
#pragma once

#include <functional>

#include "zoriva/foundation/Point.hpp"
#include "zoriva/foundation/SettingsStore.hpp"

namespace zoriva {

class HUDPositionMemory {
public:
    explicit HUDPositionMemory(SettingsStore& settings) : m_settings(settings) {}

    // Runs `move`, during which every reported move counts as the application's own.
    void place(const std::function<void()>& move);
    // The panel moved to `topLeft`; saved unless the move is the application's
    // own. True when it was saved.
    bool panelMoved(Point topLeft);

    bool isPlacing() const { return m_isPlacing; }

private:
    SettingsStore& m_settings;
    bool m_isPlacing = false;
};

}  // namespace zoriva
