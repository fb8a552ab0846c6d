/*
 * Gives each HotkeyConflict reason a short name, used in the conflict log and in binding states,
 * and prints whole conflicts.
 */
#include "zoriva/control/HotkeyConflict.hpp"

#include "zoriva/foundation/Overloaded.hpp"

namespace zoriva {

std::string reasonName(const HotkeyConflict::Reason& reason) {
    // Each lambda returns std::string explicitly, because std::visit needs a single result type
    // and a bare literal would be a const char*. Refused includes its status, so status 3 reads
    // "refused(3)".
    return std::visit(
        Overloaded{[](const conflict::Refused& refused) { return "refused(" + std::to_string(refused.status) + ")"; },
                   [](const conflict::MissingModifier&) -> std::string { return "missingModifier"; },
                   [](const conflict::Duplicate&) -> std::string { return "duplicate"; },
                   [](const conflict::SystemShortcut&) -> std::string { return "systemShortcut"; },
                   [](const conflict::OtherApplication&) -> std::string { return "otherApplication"; }},
        reason);
}

std::ostream& operator<<(std::ostream& out, const HotkeyConflict& conflict) {
    return out << "HotkeyConflict(" << conflict.binding << " " << reasonName(conflict.reason)
               << (conflict.isRegistered ? ", registered" : ", not registered") << ")";
}

}  // namespace zoriva
