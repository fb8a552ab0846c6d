/*
 * Prints desk windows and their owners, and decides which windows capture leaves out: a window is
 * left out when any of its owners is, so a window with no owners is kept.
 */
#include "zoriva/capture/DeskWindow.hpp"

#include <algorithm>

#include "zoriva/capture/CaptureFilterRules.hpp"
#include "zoriva/foundation/OrNone.hpp"

namespace zoriva {

std::ostream& operator<<(std::ostream& out, const WindowOwner& owner) {
    return out << "(pid " << OrNone{owner.processID} << " class " << OrNone{owner.applicationID}
               << (owner.isNotification ? " notification" : "") << ")";
}

std::ostream& operator<<(std::ostream& out, const DeskWindow& window) {
    out << "DeskWindow(0x" << std::hex << window.id << std::dec << " " << window.bounds;
    for (const WindowOwner& owner : window.owners) out << " " << owner;
    return out << (window.opaque ? "" : " translucent") << ")";
}

namespace CaptureWindowRules {

bool isLeftOut(const WindowOwner& owner, std::uint32_t ownProcessID, const std::set<std::string>& excluded) {
    // Notifications and windows of this very process are always left out, whatever their
    // application ID.
    if (owner.isNotification || owner.processID == ownProcessID) return true;
    if (!owner.applicationID) return false;
    const std::string application = CaptureFilterRules::normalizedBundleID(*owner.applicationID);
    // The excluded set is searched with the normalized ID, so it must hold normalized IDs to
    // match.
    return application == ownApplicationID || excluded.contains(application);
}

bool isLeftOut(const DeskWindow& window, std::uint32_t ownProcessID,
               const std::set<std::string>& excluded) {
    return std::ranges::any_of(window.owners, [&](const WindowOwner& owner) {
        return isLeftOut(owner, ownProcessID, excluded);
    });
}

}  // namespace CaptureWindowRules

}  // namespace zoriva
