// Each binding as the diagnostic report shows it: its keys, its title and
// whether pressing it reaches Zoriva.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "zoriva/control/HotkeyBinding.hpp"
#include "zoriva/control/HotkeyConflict.hpp"

namespace zoriva {

struct HotkeyStatus {
    std::string keys{};  // "Ctrl+Alt+1"
    std::string title{};
    // "registered"; "taken" when another application or the window manager
    // holds the keys; else the conflict's reason ("duplicate", "refused(-9868)").
    std::string state{};

    bool operator==(const HotkeyStatus&) const = default;
};

// `bindings` in order, after a registration that left `conflicts`.
std::vector<HotkeyStatus> hotkeyStatuses(const std::vector<HotkeyBinding>& bindings,
                                         const std::vector<HotkeyConflict>& conflicts);

// {"keys": ..., "title": ..., "state": ...}
void to_json(nlohmann::json& json, const HotkeyStatus& status);

std::ostream& operator<<(std::ostream& out, const HotkeyStatus& status);

}  // namespace zoriva
