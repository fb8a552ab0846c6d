// Registers hotkey bindings with the platform, finds their conflicts and
// turns presses into intents. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "zoriva/control/HotkeyBinding.hpp"
#include "zoriva/control/HotkeyConflict.hpp"
#include "zoriva/control/HotkeyPressLog.hpp"
#include "zoriva/control/HotkeySystem.hpp"
#include "zoriva/foundation/Scheduler.hpp"

namespace zoriva {

class HotkeyCenter {
public:
    // All three must outlive the centre; `clock` stamps presses in the press log.
    HotkeyCenter(HotkeySystem& system, const Scheduler& clock,
                 HotkeyPressLog& pressLog = HotkeyPressLog::shared());
    ~HotkeyCenter();
    HotkeyCenter(const HotkeyCenter&) = delete;
    HotkeyCenter& operator=(const HotkeyCenter&) = delete;

    std::function<void(const UserIntent&)> onIntent;

    // Replaces every registration with `bindings` and returns those with a
    // conflict, in order; a conflict never stops the others.
    std::vector<HotkeyBinding> registerBindings(const std::vector<HotkeyBinding>& bindings);
    void unregisterAll();
    const std::vector<HotkeyBinding>& registeredBindings() const { return m_registeredBindings; }
    const std::vector<HotkeyConflict>& conflicts() const { return m_conflicts; }

    // The 41 bindings the application starts with.
    static const std::vector<HotkeyBinding>& defaultBindings();
    // Neither Ctrl, Alt nor Super, on a key that is not a function key.
    static bool lacksModifier(const KeyCombination& combination);

private:
    bool pressed(std::uint32_t id);
    void registerBinding(const HotkeyBinding& binding, const std::unordered_set<KeyCombination>& shortcuts);

    HotkeySystem& m_system;
    const Scheduler& m_clock;
    HotkeyPressLog& m_pressLog;
    std::vector<HotkeyBinding> m_registeredBindings;
    std::vector<HotkeyConflict> m_conflicts;
    std::map<std::uint32_t, UserIntent> m_intentsByID;
};

}  // namespace zoriva
