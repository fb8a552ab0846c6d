/*
 * Prints a lens setting as off, auto or window, or as zoom(factor) for the one alternative here
 * that carries a value.
 */
#include "zoriva/foundation/LensSetting.hpp"

#include "zoriva/foundation/Overloaded.hpp"

namespace zoriva::lens {

std::ostream& operator<<(std::ostream& out, const LensSetting& setting) {
    return std::visit(
        Overloaded{[&](Off) -> std::ostream& { return out << "off"; },
                   [&](Auto) -> std::ostream& { return out << "auto"; },
                   [&](Window) -> std::ostream& { return out << "window"; },
                   [&](Zoom zoom) -> std::ostream& { return out << "zoom(" << zoom.factor << ")"; }},
        setting);
}

}  // namespace zoriva::lens
