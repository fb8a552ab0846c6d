// A hotkey system that registers whatever is not refused and presses a
// registered combination when the test says so. The test fills in the
// system's shortcuts, the server's actions, what other applications hold and
// what registering refuses.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "zoriva/control/HotkeySystem.hpp"

namespace zoriva::testing {

class FakeHotkeySystem final : public HotkeySystem {
public:
    std::unordered_set<KeyCombination> systemShortcuts;
    std::unordered_set<KeyCombination> serverActions;
    std::unordered_set<KeyCombination> otherApplications;
    std::unordered_map<KeyCombination, std::int32_t> refusals;  // the status registering returns
    bool handlerWorks = true;
    std::map<std::uint32_t, KeyCombination> registered;  // by id
    int unregistrations = 0;

    bool installHandler() override { return handlerWorks; }
    void unregisterAll() override {
        registered.clear();
        ++unregistrations;
    }
    std::unordered_set<KeyCombination> enabledSystemShortcuts() override { return systemShortcuts; }
    bool isServerAction(const KeyCombination& combination) override { return serverActions.contains(combination); }
    bool isTakenByAnotherApplication(const KeyCombination& combination) override {
        return otherApplications.contains(combination);
    }
    std::int32_t registerHotkey(const KeyCombination& combination, std::uint32_t id) override {
        if (const auto refused = refusals.find(combination); refused != refusals.end()) return refused->second;
        registered.emplace(id, combination);
        return 0;
    }

    // Presses the registered hotkey for `combination`, as the platform would;
    // false when none is registered or the handler passed it on.
    bool press(const KeyCombination& combination) {
        for (const auto& [id, registeredCombination] : registered) {
            if (registeredCombination == combination) return onPressed && onPressed(id);
        }
        return false;
    }
};

}  // namespace zoriva::testing
