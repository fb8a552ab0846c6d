/*
 * Prints a DisplayID as its raw value alone, with no label.
 */
#include "zoriva/foundation/DisplayID.hpp"

namespace zoriva {

std::ostream& operator<<(std::ostream& out, const DisplayID& id) { return out << id.raw; }

}  // namespace zoriva
