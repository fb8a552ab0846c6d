/*
 * Prints a stage suggestion by visiting its variant. splitBounce shows its two fields, and
 * enableLens and useSpotlight print only their names. There is no generic handler, so visit
 * compiles only while every alternative has a case here.
 */
#include "zoriva/foundation/StageSuggestion.hpp"

#include "zoriva/foundation/Overloaded.hpp"

namespace zoriva::suggestion {

std::ostream& operator<<(std::ostream& out, const StageSuggestion& suggestion) {
    return std::visit(
        Overloaded{[&](const suggestion::SplitBounce& bounce) -> std::ostream& {
                       return out << "splitBounce(" << bounce.a << ", " << bounce.b << ")";
                   },
                   [&](suggestion::EnableLens) -> std::ostream& { return out << "enableLens"; },
                   [&](suggestion::UseSpotlight) -> std::ostream& {
                       return out << "useSpotlight";
                   }},
        suggestion);
}

}  // namespace zoriva::suggestion
