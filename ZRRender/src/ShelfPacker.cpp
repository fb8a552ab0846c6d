/*
 * Packs rectangles left to right in rows (shelves) within a fixed width and height limit, and
 * prints the packer's state for logs.
 */
#include "zoriva/render/ShelfPacker.hpp"

#include <algorithm>

namespace zoriva {

std::optional<ShelfPacker::Position> ShelfPacker::place(std::int64_t w, std::int64_t h) {
    if (w <= 0 || h <= 0 || w > width) return std::nullopt;
    // Works on a copy and commits only on success, so a refused placement leaves the packer
    // unchanged.
    ShelfPacker next = *this;
    // Example: width 100, shelfX 80 and w 30 start a new shelf at x 0, below the old one by its
    // tallest item.
    if (next.shelfX + w > width) {
        next.shelfX = 0;
        next.shelfY += next.shelfHeight;
        next.shelfHeight = 0;
    }
    if (next.shelfY + h > maxHeight) return std::nullopt;
    const Position position{next.shelfX, next.shelfY};
    next.shelfHeight = std::max(next.shelfHeight, h);
    next.usedHeight = std::max(next.usedHeight, next.shelfY + h);
    next.shelfX += w;
    *this = next;
    return position;
}

std::ostream& operator<<(std::ostream& out, const ShelfPacker& packer) {
    return out << "ShelfPacker(" << packer.width << " wide, " << packer.usedHeight << " of "
               << packer.maxHeight << " used, shelf at " << packer.shelfX << "," << packer.shelfY
               << " height " << packer.shelfHeight << ")";
}

}  // namespace zoriva
