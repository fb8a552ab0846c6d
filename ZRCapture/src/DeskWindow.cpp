#include "zoriva/capture/DeskWindow.hpp"

#include "zoriva/capture/CaptureFilterRules.hpp"
#include "zoriva/foundation/OrNone.hpp"

namespace zoriva {

std::ostream& operator<<(std::ostream& out, const DeskWindow& window) {
    return out << "DeskWindow(0x" << std::hex << window.id << std::dec << " " << window.bounds
               << " pid " << OrNone{window.processID} << " class " << OrNone{window.applicationID}
               << (window.opaque ? "" : " translucent") << ")";
}

namespace CaptureWindowRules {

bool isLeftOut(const DeskWindow& window, std::uint32_t ownProcessID,
               const std::set<std::string>& excluded) {
    if (window.processID == ownProcessID) return true;
    if (!window.applicationID) return false;
    const std::string application = CaptureFilterRules::normalizedBundleID(*window.applicationID);
    return application == ownApplicationID || excluded.contains(application);
}

}  // namespace CaptureWindowRules

}  // namespace zoriva
