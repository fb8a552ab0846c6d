// The keys the presenter chose: the default bindings, each replaced by the
// binding of the same intent that the presenter recorded instead. Only the
// changed bindings are kept, as a JSON list of binding records, so that the
// other defaults follow the application.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zoriva/control/HotkeyBinding.hpp"
#include "zoriva/control/HotkeyConflict.hpp"

namespace zoriva::presenterKeys {

// What a stored text gave; `refusal` says why nothing was read, empty when it was.
struct Reading {
    std::vector<HotkeyBinding> chosen{};
    std::string refusal{};
};

// `defaults` with each binding of `chosen` in place of the default of its
// intent; a chosen binding for an intent without a default is left out.
std::vector<HotkeyBinding> apply(const std::vector<HotkeyBinding>& defaults,
                                 const std::vector<HotkeyBinding>& chosen);

// The bindings of `bindings` that differ from the default of their intent.
std::vector<HotkeyBinding> changes(const std::vector<HotkeyBinding>& defaults,
                                   const std::vector<HotkeyBinding>& bindings);

std::string encode(const std::vector<HotkeyBinding>& chosen);
Reading decode(std::string_view text);

// Why binding `index` of `bindings` may not take `combination` whatever the
// platform says: it lacks Ctrl, Alt and Super, or another binding has it.
std::optional<HotkeyConflict::Reason> ruledOut(const std::vector<HotkeyBinding>& bindings, std::size_t index,
                                               const KeyCombination& combination);

}  // namespace zoriva::presenterKeys
