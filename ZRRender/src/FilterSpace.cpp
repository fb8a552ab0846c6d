/*
 * Prints a filter space by its name.
 */
#include "zoriva/render/FilterSpace.hpp"

namespace zoriva {

std::ostream& operator<<(std::ostream& out, FilterSpace space) {
    switch (space) {
        case FilterSpace::gamma: return out << "gamma";
        case FilterSpace::linear: return out << "linear";
        case FilterSpace::adaptive: return out << "adaptive";
    }
    // A value outside the enumerators, made by a cast, prints as ?.
    return out << "?";
}

}  // namespace zoriva
