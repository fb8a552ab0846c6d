// The hotkeys the Stage answers to: the default bindings with the keys the
// presenter chose instead (kept in the settings under `settingsKey`),
// registered with the hotkey centre. A new combination for a binding is
// checked against the same rules as every registration and kept only when
// it registers; otherwise the binding keeps its keys and the conflict says
// why. Main thread only; `center` and `settings` must outlive this.
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include <spdlog/logger.h>

#include "zoriva/control/HotkeyCenter.hpp"
#include "zoriva/foundation/SettingsStore.hpp"

namespace zoriva {

class StageHotkeys {
public:
    static constexpr std::string_view settingsKey = "hotkeys.bindings.v1";

    StageHotkeys(HotkeyCenter& center, SettingsStore& settings);

    // Called after the bindings or their conflicts changed.
    std::function<void()> onChange;

    // Reads the presenter's keys (an unreadable record is logged, kept aside
    // and the defaults used) and registers the bindings.
    void start();
    const std::vector<HotkeyBinding>& bindings() const { return m_bindings; }
    const std::vector<HotkeyConflict>& conflicts() const { return m_center.conflicts(); }

    // Gives binding `index` the keys of `combination` and keeps them; the
    // conflict that stopped it, if any.
    std::optional<HotkeyConflict> rebind(std::size_t index, const KeyCombination& combination);
    // While the presenter types a new combination, no hotkey catches it.
    void suspend(bool suspended);

private:
    void load();
    void save();

    HotkeyCenter& m_center;
    SettingsStore& m_settings;
    std::shared_ptr<spdlog::logger> m_log;
    std::vector<HotkeyBinding> m_bindings = HotkeyCenter::defaultBindings();
};

}  // namespace zoriva
