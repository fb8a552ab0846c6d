/*
 * Prints a screen fact as its name and frame rate, for logs.
 */
#include "zoriva/topology/ScreenFact.hpp"

namespace zoriva {

std::ostream& operator<<(std::ostream& out, const ScreenFact& fact) {
    return out << "ScreenFact(" << fact.name << ", " << fact.maxFPS << " fps)";
}

}  // namespace zoriva
