/*
 * Writes a RenderFrame for logs: canvas, background and slate on the first line, then each tile on
 * its own indented line inside the brackets.
 */
#include "zoriva/render/RenderFrame.hpp"

namespace zoriva {

std::ostream& operator<<(std::ostream& out, const RenderFrame& frame) {
    out << "RenderFrame(" << frame.canvas << ", background " << frame.background << ", slate "
        << frame.slate << ", tiles [";
    for (const RenderTile& tile : frame.tiles) out << "\n  " << tile;
    return out << "])";
}

}  // namespace zoriva
