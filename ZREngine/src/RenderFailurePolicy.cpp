/*
 * The 30th failure in a row, or any failure whose picture had to change, returns true; succeeded()
 * resets the count.
 */
#include "zoriva/engine/RenderFailurePolicy.hpp"

namespace zoriva {

bool RenderFailurePolicy::failed(bool mustReplace) {
    ++consecutiveFailures;
    return mustReplace || consecutiveFailures >= limit;
}

std::ostream& operator<<(std::ostream& out, const RenderFailurePolicy& policy) {
    return out << "RenderFailurePolicy{consecutiveFailures=" << policy.consecutiveFailures << "}";
}

}  // namespace zoriva
