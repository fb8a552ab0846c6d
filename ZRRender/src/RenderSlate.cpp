#include "zoriva/render/RenderSlate.hpp"

#include "zoriva/foundation/OrNone.hpp"
#include "zoriva/foundation/Overloaded.hpp"

namespace zoriva::slate {

// Prints which of the four slate states the variant holds. Only the ready state carries data, its
// code, which goes through OrNone.
std::ostream& operator<<(std::ostream& out, const RenderSlate& slate) {
    // Overloaded merges the lambdas into one visitor. Each lambda returns the stream by reference
    // so that visit can return it.
    return std::visit(Overloaded{[&](const Ready& ready) -> std::ostream& {
                                     return out << "ready(" << OrNone{ready.code} << ")";
                                 },
                                 [&](None) -> std::ostream& { return out << "none"; },
                                 [&](Paused) -> std::ostream& { return out << "paused"; },
                                 [&](Panic) -> std::ostream& { return out << "panic"; }},
                      slate);
}

}  // namespace zoriva::slate
