/*
 * Stream output for draws: a Draw prints its kind and its uniforms, and each kind prints a short
 * tag.
 */
#include "zoriva/render/Draw.hpp"

#include "zoriva/foundation/Overloaded.hpp"

namespace zoriva {

namespace draw {

std::ostream& operator<<(std::ostream& out, const Draw::Kind& kind) {
    // std::visit calls the lambda for whichever alternative the variant holds; a text draw prints
    // its texture's address, not the texture.
    return std::visit(
        Overloaded{[&](const Tile& t) -> std::ostream& { return out << "tile(" << t.views << ")"; },
                   [&](const Text& t) -> std::ostream& {
                       return out << "text(" << static_cast<const void*>(t.texture.get()) << ")";
                   },
                   [&](ScaledTile) -> std::ostream& { return out << "scaledTile"; },
                   [&](Shape) -> std::ostream& { return out << "shape"; },
                   [&](Shadow) -> std::ostream& { return out << "shadow"; }},
        kind);
}

}  // namespace draw

std::ostream& operator<<(std::ostream& out, const Draw& draw) {
    return out << "Draw(" << draw.kind << ", " << draw.uniforms << ")";
}

}  // namespace zoriva
