/*
 * Registers hotkey bindings with a HotkeySystem, records why a binding was rejected or clashes,
 * and turns presses back into intents. The constructor installs pressed as the system's onPressed
 * callback, and the destructor unregisters everything and removes the callback, so the system must
 * outlive the center. Each registerBindings call replaces the previous registration. It first
 * screens every binding for a missing modifier or a duplicate. registerBinding then either files a
 * conflict or stores the intent in m_intentsByID under a fresh ID. pressed looks that ID up,
 * stamps the press log and hands the intent to onIntent.
 */
#include "zoriva/control/HotkeyCenter.hpp"

#include <optional>
#include <unordered_set>

#include "zoriva/foundation/ZRLog.hpp"

namespace zoriva {

namespace {

// Identifiers are never reused while the process runs.
std::uint32_t nextID = 1;

void logConflicts(const std::vector<HotkeyConflict>& conflicts) {
    std::string list;
    for (const HotkeyConflict& conflict : conflicts) {
        if (!list.empty()) list += ", ";
        list += conflict.binding.displayString() + " " + reasonName(conflict.reason);
    }
    ZRLog::logger("hotkeys")->info("Hotkey conflicts: {}", list);
}

}  // namespace

bool HotkeyCenter::lacksModifier(const KeyCombination& combination) {
    // Shift alone does not count, and function keys are exempt. Shift+A lacks a modifier, while F5
    // and Ctrl+A do not.
    const auto required = HotkeyModifiers::control | HotkeyModifiers::option | HotkeyModifiers::command;
    return !combination.key.isFunctionKey() && !combination.modifiers.intersects(required);
}

HotkeyCenter::HotkeyCenter(HotkeySystem& system, const Scheduler& clock, HotkeyPressLog& pressLog)
    : m_system(system), m_clock(clock), m_pressLog(pressLog) {
    // The callback captures this, so it must not outlive the center; the destructor clears it.
    m_system.onPressed = [this](std::uint32_t id) { return pressed(id); };
}

HotkeyCenter::~HotkeyCenter() {
    unregisterAll();
    // Cleared so that the system no longer calls into a destroyed center.
    m_system.onPressed = nullptr;
}

std::vector<HotkeyBinding> HotkeyCenter::registerBindings(const std::vector<HotkeyBinding>& bindings) {
    // Drops the previous bindings, IDs and conflicts first, so the result describes only this
    // call.
    unregisterAll();
    // The desktop's enabled shortcuts are read once for the whole batch.
    const auto shortcuts = m_system.enabledSystemShortcuts();
    std::unordered_set<KeyCombination> met;
    for (const HotkeyBinding& binding : bindings) {
        // The missing-modifier check runs before the duplicate check, and met only holds
        // combinations that passed it. Of two equal combinations, the first proceeds and the
        // second becomes a Duplicate.
        if (lacksModifier(binding.combination())) {
            m_conflicts.push_back({binding, conflict::MissingModifier{}, false});
        } else if (!met.insert(binding.combination()).second) {
            m_conflicts.push_back({binding, conflict::Duplicate{}, false});
        } else {
            registerBinding(binding, shortcuts);
        }
    }
    if (!m_conflicts.empty()) logConflicts(m_conflicts);
    std::vector<HotkeyBinding> conflicting;
    // The returned list holds every conflicting binding, including those that were registered
    // despite a known clash.
    for (const HotkeyConflict& conflict : m_conflicts) conflicting.push_back(conflict.binding);
    return conflicting;
}

// A combination the system acts on itself is never registered: pressing it
// would leave the desktop (a console switch) whatever Zoriva does.
void HotkeyCenter::registerBinding(const HotkeyBinding& binding,
                                   const std::unordered_set<KeyCombination>& shortcuts) {
    if (m_system.isServerAction(binding.combination())) {
        m_conflicts.push_back({binding, conflict::SystemShortcut{}, false});
        return;
    }
    // A clash known in advance does not stop registration; it is recorded only if the system
    // accepts the binding.
    std::optional<HotkeyConflict::Reason> pending;
    if (shortcuts.contains(binding.combination())) {
        pending = conflict::SystemShortcut{};
    } else if (m_system.isTakenByAnotherApplication(binding.combination())) {
        pending = conflict::OtherApplication{};
    }
    // The ID is used up even if registration then fails.
    const std::uint32_t id = nextID++;
    // If installHandler fails, registerHotkey is not called and the binding is refused with
    // noHandlerStatus.
    const std::int32_t status = m_system.installHandler()
                                    ? m_system.registerHotkey(binding.combination(), id)
                                    : HotkeySystem::noHandlerStatus;
    // A taken status for a combination the desktop itself binds is reported as SystemShortcut
    // rather than as a refusal.
    if (status == HotkeySystem::takenStatus && pending == HotkeyConflict::Reason(conflict::SystemShortcut{})) {
        m_conflicts.push_back({binding, conflict::SystemShortcut{}, false});  // the desktop holds it
        return;
    }
    if (status != 0) {
        m_conflicts.push_back({binding, conflict::Refused{status}, false});
        return;
    }
    m_intentsByID.emplace(id, binding.intent);
    m_registeredBindings.push_back(binding);
    // Registered bindings with a known clash are listed too, flagged as registered.
    if (pending) m_conflicts.push_back({binding, *pending, true});
}

void HotkeyCenter::unregisterAll() {
    m_system.unregisterAll();
    m_intentsByID.clear();
    m_registeredBindings.clear();
    m_conflicts.clear();
}

bool HotkeyCenter::pressed(std::uint32_t id) {
    const auto found = m_intentsByID.find(id);
    // An ID missing from the table, such as one from a registration since replaced, is not handled
    // and yields false.
    if (found == m_intentsByID.end()) return false;
    // The press time is recorded before the handler runs.
    m_pressLog.lastPress = m_clock.now();
    // The handler may register again, which clears the table.
    const UserIntent intent = found->second;
    if (onIntent) onIntent(intent);
    return true;
}

}  // namespace zoriva
