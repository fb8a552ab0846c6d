/*
 * Prints the brand and the ready, paused and panic titles, followed by a literal ellipsis.
 */
#include "zoriva/render/RenderStrings.hpp"

namespace zoriva {

std::ostream& operator<<(std::ostream& out, const RenderStrings& strings) {
    return out << "RenderStrings(" << strings.brand << ": " << strings.readyTitle << " / "
               << strings.pausedTitle << " / " << strings.panicTitle << ", ...)";
}

}  // namespace zoriva
