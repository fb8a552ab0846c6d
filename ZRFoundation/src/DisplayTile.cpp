/*
 * Prints a DisplayTile on one line: id, number, quoted name, colour index, each true flag as a
 * word, role, pixels per point, readability, desk frame and canvas frame, with OrNone around
 * pxPerPt, readability and canvasFrame.
 */
#include "zoriva/foundation/DisplayTile.hpp"

#include "zoriva/foundation/OrNone.hpp"

namespace zoriva {

std::ostream& operator<<(std::ostream& out, const DisplayTile& tile) {
    return out << "DisplayTile(" << tile.id << " " << tile.number << " \"" << tile.name
               << "\" colour " << tile.colorIndex << (tile.isShared ? " shared" : "")
               << (tile.isBlanked ? " blanked" : "") << (tile.isNeverShare ? " never-share" : "") << (tile.isIndistinct ? " indistinct" : "")
               << " " << tile.role << ", pxPerPt " << OrNone{tile.pxPerPt} << " "
               << OrNone{tile.readability} << ", desk " << tile.deskFrame << ", canvas "
               << OrNone{tile.canvasFrame} << ")";
}

}  // namespace zoriva
