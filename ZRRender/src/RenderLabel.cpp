/*
 * Text output for labels and their corner, giving the label number, optional text, color, opacity
 * and corner.
 */
#include "zoriva/render/RenderLabel.hpp"

#include "zoriva/foundation/OrNone.hpp"

namespace zoriva {

std::ostream& operator<<(std::ostream& out, RenderLabel::Corner corner) {
    switch (corner) {
        case RenderLabel::Corner::topLeft: return out << "topLeft";
        case RenderLabel::Corner::topRight: return out << "topRight";
        case RenderLabel::Corner::bottomLeft: return out << "bottomLeft";
        case RenderLabel::Corner::bottomRight: return out << "bottomRight";
    }
    // Reached only for a value outside the four named corners, such as one cast from an integer.
    return out << "?";
}

std::ostream& operator<<(std::ostream& out, const RenderLabel& label) {
    return out << "RenderLabel(" << label.number << ", text " << OrNone{label.text} << ", "
               << label.color << ", opacity " << label.opacity << ", " << label.corner << ")";
}

}  // namespace zoriva
