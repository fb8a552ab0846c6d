/*
 * Builds one status row per binding, holding its display keys, its title and a state word, for
 * JSON output and logs. The state is "registered" when no conflict names the binding. It is
 * "taken" when another application holds the combination or the system refused it as taken.
 * Otherwise it is the conflict's reason name, so a binding registered despite a known clash still
 * shows that clash.
 */
#include "zoriva/control/HotkeyStatus.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "zoriva/control/HotkeySystem.hpp"

namespace zoriva {

namespace {

// Both an OtherApplication finding made in advance and a registration refused with takenStatus
// count as taken.
bool isTaken(const HotkeyConflict::Reason& reason) {
    if (std::holds_alternative<conflict::OtherApplication>(reason))
        return true;
    const auto* refused = std::get_if<conflict::Refused>(&reason);
    return refused && refused->status == HotkeySystem::takenStatus;
}

std::string state(const HotkeyBinding& binding, const std::vector<HotkeyConflict>& conflicts) {
    // The first conflict whose binding compares equal decides the state.
    const auto found =
        std::find_if(conflicts.begin(), conflicts.end(),
                     [&](const HotkeyConflict& conflict) { return conflict.binding == binding; });
    if (found == conflicts.end())
        return "registered";
    if (isTaken(found->reason))
        return "taken";
    return reasonName(found->reason);
}

}  // namespace

std::vector<HotkeyStatus> hotkeyStatuses(const std::vector<HotkeyBinding>& bindings,
                                         const std::vector<HotkeyConflict>& conflicts) {
    std::vector<HotkeyStatus> statuses;
    for (const HotkeyBinding& binding : bindings) {
        statuses.push_back({binding.displayString(), binding.title, state(binding, conflicts)});
    }
    return statuses;
}

void to_json(nlohmann::json& json, const HotkeyStatus& status) {
    json = {{"keys", status.keys}, {"title", status.title}, {"state", status.state}};
}

std::ostream& operator<<(std::ostream& out, const HotkeyStatus& status) {
    return out << status.keys << " " << status.title << ": " << status.state;
}

}  // namespace zoriva
