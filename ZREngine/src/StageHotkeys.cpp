/*
 * Keeps the presenter's hotkey bindings in step with the hotkey center and the settings store.
 * start loads any saved choice over the default bindings, registers the result and tells the
 * listener. rebind checks one new combination against the presenter rules and then against the
 * center, and adopts and saves it only when both accept it. suspend drops every registration or
 * registers the current bindings again.
 */
#include "zoriva/engine/StageHotkeys.hpp"

#include <algorithm>

#include "zoriva/control/PresenterKeys.hpp"
#include "zoriva/foundation/ZRLog.hpp"

namespace zoriva {

StageHotkeys::StageHotkeys(HotkeyCenter& center, SettingsStore& settings)
    : m_center(center), m_settings(settings), m_log(ZRLog::logger("hotkeys")) {}

void StageHotkeys::start() {
    load();
    m_center.registerBindings(m_bindings);
    if (onChange) onChange();
}

void StageHotkeys::load() {
    const auto stored = m_settings.string(settingsKey);
    // With nothing stored, m_bindings keeps whatever it held before start.
    if (!stored) return;
    const presenterKeys::Reading reading = presenterKeys::decode(*stored);
    // An empty refusal means the stored text decoded; the chosen keys are then laid over a fresh
    // copy of the defaults rather than over the current bindings.
    if (reading.refusal.empty()) {
        m_bindings = presenterKeys::apply(HotkeyCenter::defaultBindings(), reading.chosen);
        return;
    }
    // Kept for the presenter, who may want the keys back; the next change overwrites the record.
    const std::string aside = std::string(settingsKey) + ".unreadable";
    (void)m_settings.setString(aside, *stored);
    m_log->error("The chosen hotkeys were not readable ({}); kept them as {} and use the default keys",
                 reading.refusal, aside);
}

std::optional<HotkeyConflict> StageHotkeys::rebind(std::size_t index, const KeyCombination& combination) {
    if (index >= m_bindings.size()) return std::nullopt;
    HotkeyBinding changed = m_bindings[index];
    changed.key = combination.key;
    changed.modifiers = combination.modifiers;
    // The rule check comes before any registration, so a rejection here reports isRegistered false
    // and leaves the center untouched.
    if (const auto reason = presenterKeys::ruledOut(m_bindings, index, combination)) {
        return HotkeyConflict{changed, *reason, false};
    }
    std::vector<HotkeyBinding> candidate = m_bindings;
    candidate[index] = changed;
    // The whole candidate set is registered to learn whether the system accepts the changed
    // binding. A refusal of exactly that binding puts the previous set back before it is returned,
    // so the center and m_bindings agree again.
    m_center.registerBindings(candidate);
    const auto& conflicts = m_center.conflicts();
    const auto refused = std::find_if(conflicts.begin(), conflicts.end(), [&](const HotkeyConflict& conflict) {
        return conflict.binding == changed && !conflict.isRegistered;
    });
    if (refused != conflicts.end()) {
        const HotkeyConflict stopped = *refused;
        m_center.registerBindings(m_bindings);
        return stopped;
    }
    m_bindings = std::move(candidate);
    m_log->info("{} is now {}", changed.title, changed.displayString());
    // Saving happens only after the center accepted the set, so a refused combination never
    // reaches the settings; a failed write is logged and the new binding still holds.
    save();
    if (onChange) onChange();
    return std::nullopt;
}

void StageHotkeys::suspend(bool suspended) {
    if (suspended) {
        m_center.unregisterAll();
    } else {
        m_center.registerBindings(m_bindings);
    }
}

void StageHotkeys::save() {
    // Only the bindings that differ from the defaults are encoded and stored.
    const auto chosen = presenterKeys::changes(HotkeyCenter::defaultBindings(), m_bindings);
    if (!m_settings.setString(settingsKey, presenterKeys::encode(chosen))) {
        m_log->error("The chosen hotkeys could not be saved; they hold until Zoriva ends");
    }
}

}  // namespace zoriva
