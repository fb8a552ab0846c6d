/*
 * Integer pixel rectangles plus helpers for regions held as lists of rectangles. intersection
 * works in 64-bit so that edges near the int32 limits don't overflow. subtract splits each piece
 * around a hole into at most four bands, intersect clips each piece, and area sums the pieces'
 * areas, which equals the covered area only when the pieces don't overlap.
 */
#include "zoriva/foundation/PixelRect.hpp"

#include <algorithm>

namespace zoriva {

std::optional<PixelRect> PixelRect::intersection(const PixelRect& other) const {
    if (isEmpty() || other.isEmpty()) return std::nullopt;
    const std::int64_t left = std::max<std::int64_t>(x, other.x);
    const std::int64_t top = std::max<std::int64_t>(y, other.y);
    const std::int64_t right = std::min(std::int64_t(x) + width, std::int64_t(other.x) + other.width);
    const std::int64_t bottom = std::min(std::int64_t(y) + height, std::int64_t(other.y) + other.height);
    // Rects that only touch along an edge, such as x 0..10 and 10..20, give right == left and
    // count as no overlap.
    if (right <= left || bottom <= top) return std::nullopt;
    return PixelRect{std::int32_t(left), std::int32_t(top), std::int32_t(right - left),
                     std::int32_t(bottom - top)};
}

std::vector<PixelRect> subtract(const std::vector<PixelRect>& region, const PixelRect& hole) {
    std::vector<PixelRect> result;
    for (const PixelRect& piece : region) {
        const auto overlap = piece.intersection(hole);
        if (!overlap) {
            // Pieces clear of the hole pass through unchanged, but empty pieces are dropped.
            if (!piece.isEmpty()) result.push_back(piece);
            continue;
        }
        // Bands above and below the hole span the piece; the sides fill the hole's rows.
        const std::int32_t pieceBottom = piece.y + piece.height;
        const std::int32_t holeBottom = overlap->y + overlap->height;
        const std::int32_t pieceRight = piece.x + piece.width;
        const std::int32_t holeRight = overlap->x + overlap->width;
        // Example: piece (0,0,10,10) minus hole (3,3,4,4) gives top (0,0,10,3), bottom (0,7,10,3),
        // left (0,3,3,4) and right (7,3,3,4). Bands that come out empty are dropped below.
        const PixelRect parts[] = {
            {piece.x, piece.y, piece.width, overlap->y - piece.y},
            {piece.x, holeBottom, piece.width, pieceBottom - holeBottom},
            {piece.x, overlap->y, overlap->x - piece.x, overlap->height},
            {holeRight, overlap->y, pieceRight - holeRight, overlap->height},
        };
        for (const PixelRect& part : parts) {
            if (!part.isEmpty()) result.push_back(part);
        }
    }
    return result;
}

std::vector<PixelRect> intersect(const std::vector<PixelRect>& region, const PixelRect& clip) {
    std::vector<PixelRect> result;
    for (const PixelRect& piece : region) {
        if (const auto overlap = piece.intersection(clip)) result.push_back(*overlap);
    }
    return result;
}

std::int64_t area(const std::vector<PixelRect>& region) {
    std::int64_t total = 0;
    // An area shared by overlapping pieces is counted once for each piece.
    for (const PixelRect& piece : region) total += piece.area();
    return total;
}

std::ostream& operator<<(std::ostream& out, const PixelRect& rect) {
    return out << "PixelRect(" << rect.x << ", " << rect.y << ", " << rect.width << "×" << rect.height
               << ")";
}

}  // namespace zoriva
