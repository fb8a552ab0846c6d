/*
 * Log output for a tile and its source. The tile prints its rectangles, opacity, corner radius,
 * optional frame color and label, and shadow alpha.
 */
#include "zoriva/render/RenderTile.hpp"

#include "zoriva/foundation/OrNone.hpp"
#include "zoriva/foundation/Overloaded.hpp"

namespace zoriva {

namespace tileSource {

// Declared in tileSource, next to the alternatives it visits, so a streamed Source finds this
// overload by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const RenderTile::Source& source) {
    return std::visit(Overloaded{[&](const Surface& s) -> std::ostream& {
                                     // A null surface pointer prints as surface(null) instead of
                                     // being dereferenced.
                                     if (!s.surface) return out << "surface(null)";
                                     return out << "surface(" << *s.surface << ")";
                                 },
                                 [&](const Placeholder& p) -> std::ostream& {
                                     // The placeholder word is printed inside quotes.
                                     return out << "placeholder(\"" << p.word << "\")";
                                 },
                                 [&](Blank) -> std::ostream& { return out << "blank"; },
                                 [&](Ghost) -> std::ostream& { return out << "ghost"; }},
                      source);
}

}  // namespace tileSource

std::ostream& operator<<(std::ostream& out, const RenderTile& tile) {
    return out << "RenderTile(" << tile.source << ", src " << tile.srcRect << ", dst "
               << tile.dstRect << ", opacity " << tile.opacity << ", radius " << tile.cornerRadius
               << ", frame " << OrNone{tile.frameColor} << ", label " << OrNone{tile.label}
               << ", shadow " << tile.shadowAlpha << ")";
}

}  // namespace zoriva
