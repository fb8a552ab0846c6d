/*
 * Writes a RawDisplay as one log line, printing absent optional values such as the uuid and screen
 * facts through OrNone and showing each flag word only when it is set.
 */
#include "zoriva/topology/RawDisplay.hpp"

#include "zoriva/foundation/OrNone.hpp"

namespace zoriva {

std::ostream& operator<<(std::ostream& out, const RawDisplay& raw) {
    return out << "RawDisplay(#" << raw.cgDisplayID << " uuid " << OrNone{raw.uuid} << " edid "
               << raw.vendor << "/" << raw.model << "/" << raw.serial << " unit " << raw.unit << " on \"" << raw.connector << "\" "
               << raw.bounds << " mode " << raw.modePixelWidth << "x" << raw.modePixelHeight << "@"
               << raw.modeRefreshHz << (raw.isBuiltin ? " builtin" : "")
               << (raw.isMain ? " main" : "") << (raw.isActive ? " active" : "") << " mirrors "
               << raw.mirrorsDisplay << " screen " << OrNone{raw.screenName} << "/"
               << OrNone{raw.screenMaxFPS} << ")";
}

}  // namespace zoriva
