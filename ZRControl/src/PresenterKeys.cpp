/*
 * Merges user-chosen hotkey bindings over the defaults, reduces a binding list back to its
 * differences from the defaults, stores those differences as JSON, and checks whether a
 * combination may be assigned. apply and changes match bindings by intent. decode never throws and
 * reports every failure through the refusal field.
 */
#include "zoriva/control/PresenterKeys.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "zoriva/control/HotkeyCenter.hpp"

namespace zoriva::presenterKeys {

// The result keeps the defaults' order and length. A chosen binding replaces the default with the
// same intent, and chosen bindings whose intent has no default are dropped. If two chosen bindings
// share an intent, the first one wins.
std::vector<HotkeyBinding> apply(const std::vector<HotkeyBinding>& defaults,
                                 const std::vector<HotkeyBinding>& chosen) {
    std::vector<HotkeyBinding> bindings = defaults;
    for (HotkeyBinding& binding : bindings) {
        const auto mine = std::find_if(chosen.begin(), chosen.end(),
                                       [&](const HotkeyBinding& one) { return one.intent == binding.intent; });
        if (mine != chosen.end()) binding = *mine;
    }
    return bindings;
}

// Keeps the bindings that differ from their default, plus any binding with no default. Passing the
// result to apply with the same defaults rebuilds a list that held one binding per default intent,
// in the defaults' order.
std::vector<HotkeyBinding> changes(const std::vector<HotkeyBinding>& defaults,
                                   const std::vector<HotkeyBinding>& bindings) {
    std::vector<HotkeyBinding> changed;
    for (const HotkeyBinding& binding : bindings) {
        const auto original = std::find_if(defaults.begin(), defaults.end(),
                                           [&](const HotkeyBinding& one) { return one.intent == binding.intent; });
        if (original == defaults.end() || !(*original == binding)) changed.push_back(binding);
    }
    return changed;
}

std::string encode(const std::vector<HotkeyBinding>& chosen) { return nlohmann::json(chosen).dump(); }

// Parsing with exceptions turned off and checking for an array gives non-JSON and non-array input
// a fixed refusal. Errors while converting the elements are caught, and their message becomes the
// refusal.
Reading decode(std::string_view text) {
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_array()) return {.refusal = "not a list of bindings"};
    try {
        return {.chosen = json.get<std::vector<HotkeyBinding>>()};
    } catch (const std::exception& error) {
        return {.refusal = error.what()};
    }
}

// The missing-modifier check runs before the duplicate check, so a bare key reports a missing
// modifier even if it is also taken. The binding at index is skipped, so reassigning its own
// combination is allowed.
std::optional<HotkeyConflict::Reason> ruledOut(const std::vector<HotkeyBinding>& bindings, std::size_t index,
                                               const KeyCombination& combination) {
    if (HotkeyCenter::lacksModifier(combination)) return conflict::MissingModifier{};
    for (std::size_t other = 0; other < bindings.size(); ++other) {
        if (other != index && bindings[other].combination() == combination) return conflict::Duplicate{};
    }
    return std::nullopt;
}

}  // namespace zoriva::presenterKeys
