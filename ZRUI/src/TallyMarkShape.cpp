/*
 * Maps each display status to a tally mark shape: live is solid, seen segmented, blank hatched and
 * every other status hollow.
 */
#include "zoriva/ui/TallyMarkShape.hpp"

namespace zoriva {

TallyMarkShape tallyMarkShape(DisplayStatus status) {
    switch (status) {
        case DisplayStatus::live: return TallyMarkShape::solid;
        case DisplayStatus::seen: return TallyMarkShape::segmented;
        case DisplayStatus::blank: return TallyMarkShape::hatched;
        case DisplayStatus::held:
        case DisplayStatus::ready:
        case DisplayStatus::off:
        case DisplayStatus::locked: return TallyMarkShape::hollow;
    }
    // Reached only for a value outside the listed enumerators, such as one cast from an integer.
    return TallyMarkShape::hollow;
}

}  // namespace zoriva
