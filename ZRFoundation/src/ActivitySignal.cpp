/*
 * Prints an ActivitySignal by visiting its variant and writing the active alternative as a
 * lower-case name with its fields in parentheses, for example a Cursor as cursor(display, point).
 */
#include "zoriva/foundation/ActivitySignal.hpp"

#include "zoriva/foundation/OrNone.hpp"
#include "zoriva/foundation/Overloaded.hpp"

namespace zoriva::activity {

std::ostream& operator<<(std::ostream& out, const ActivitySignal& signal) {
    return std::visit(
        Overloaded{[&](const Click& click) -> std::ostream& {
                       return out << "click(" << click.display << ")";
                   },
                   [&](const Scroll& scroll) -> std::ostream& {
                       return out << "scroll(" << scroll.display << ")";
                   },
                   [&](const Key& key) -> std::ostream& {
                       return out << "key(" << key.display << ")";
                   },
                   [&](const Cursor& cursor) -> std::ostream& {
                       return out << "cursor(" << cursor.display << ", " << cursor.point << ")";
                   },
                   [&](const MouseButton& button) -> std::ostream& {
                       // A mouse button prints only its state, down or up, with no display.
                       return out << "mouseButton(" << (button.isDown ? "down" : "up") << ")";
                   },
                   [&](const FrontWindow& window) -> std::ostream& {
                       // The front window's display and frame both go through OrNone.
                       return out << "frontWindow(" << OrNone{window.display} << ", "
                                  << OrNone{window.frame} << ")";
                   }},
        signal);
}

}  // namespace zoriva::activity
