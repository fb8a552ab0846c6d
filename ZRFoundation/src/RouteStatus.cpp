/*
 * Prints a route status as its kind, a word for each flag that is set, and its detail wrapped in
 * OrNone.
 */
#include "zoriva/foundation/RouteStatus.hpp"

#include "zoriva/foundation/OrNone.hpp"

namespace zoriva {

std::ostream& operator<<(std::ostream& out, const RouteStatus& route) {
    return out << "RouteStatus(" << route.kind << (route.isAvailable ? " available" : "")
               << (route.isRunning ? " running" : "") << (route.isStarting ? " starting" : "") << ", detail " << OrNone{route.detail}
               << ")";
}

}  // namespace zoriva
