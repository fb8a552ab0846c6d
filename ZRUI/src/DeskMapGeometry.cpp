/*
 * Lays display tiles out on a small desk map. fit() drops tiles whose desk frames are non-finite
 * or zero-sized and joins the rest into one bounding rectangle. It scales that rectangle uniformly
 * to fit inside the padding and centres it. Each tile is inset by half the seam, snapped to half
 * points and given a hit rectangle of at least the minimum size. item() searches drawn rectangles
 * before hit areas, so a neighbour's widened hit area cannot take a click that lands on a drawn
 * tile.
 */
#include "zoriva/ui/DeskMapGeometry.hpp"

#include <algorithm>
#include <cmath>

namespace zoriva {

namespace {

struct Framed {
    DisplayID id;
    Rect frame;
};

// A frame is usable only when all four values are finite and neither side is zero; negative sizes
// pass and are standardized afterwards.
bool isUsable(const Rect& frame) {
    return std::isfinite(frame.x) && std::isfinite(frame.y) && std::isfinite(frame.width) &&
           std::isfinite(frame.height) && frame.width != 0 && frame.height != 0;
}

std::vector<Framed> usableFrames(const std::vector<DisplayTile>& tiles) {
    std::vector<Framed> framed;
    for (const DisplayTile& tile : tiles) {
        if (isUsable(tile.deskFrame)) framed.push_back({tile.id, tile.deskFrame.standardized()});
    }
    return framed;
}

// Precondition: framed must not be empty, because front() is read before the loop.
Rect unionOf(const std::vector<Framed>& framed) {
    double left = framed.front().frame.minX(), top = framed.front().frame.minY();
    double right = framed.front().frame.maxX(), bottom = framed.front().frame.maxY();
    for (const Framed& f : framed) {
        left = std::min(left, f.frame.minX());
        top = std::min(top, f.frame.minY());
        right = std::max(right, f.frame.maxX());
        bottom = std::max(bottom, f.frame.maxY());
    }
    return {left, top, right - left, bottom - top};
}

// Rounds to the nearest half: 1.3 gives 2.6, rounds to 3 and becomes 1.5; 1.2 gives 2.4, rounds to
// 2 and becomes 1.0.
double nearestHalf(double value) { return std::round(value * 2) / 2; }

// Each edge is rounded on its own rather than the origin and size together; width and height stay
// at least 0.5 even when both edges round to the same half point.
Rect snap(const Rect& rect) {
    const double left = nearestHalf(rect.minX()), top = nearestHalf(rect.minY());
    return {left, top, std::max(nearestHalf(rect.maxX()) - left, 0.5),
            std::max(nearestHalf(rect.maxY()) - top, 0.5)};
}

Rect inset(const Rect& rect, double by) {
    return {rect.x + by, rect.y + by, rect.width - 2 * by, rect.height - 2 * by};
}

// One axis of the hit area: at least `minimum` long around `centre`, moved
// to lie within [low, high] when it fits there, centred on that span when not.
void placeSpan(double centre, double length, double minimum, double low, double high, double& start,
               double& size) {
    // Example: centre 50, length 10, minimum 44 and span [0, 100] give size 44 and start 28, which
    // is already inside [0, 56].
    size = std::max(length, minimum);
    start = centre - size / 2;
    // When the span is too short, the area is centred on it. For example, a span [0, 30] with size
    // 44 starts at −7.
    if (size > high - low) {
        start = (low + high - size) / 2;
        return;
    }
    start = std::clamp(start, low, high - size);
}

// Kept within the content, or as far out as snapping moved the drawn
// rectangle, so the hit area always covers what is drawn.
Rect hitRect(const Rect& rect, double minimumHit, const Rect& content) {
    // The allowed span is the content joined with the drawn rectangle, because snapping can push a
    // drawn edge half a point past the content.
    const double left = std::min(content.minX(), rect.minX()), right = std::max(content.maxX(), rect.maxX());
    const double top = std::min(content.minY(), rect.minY()), bottom = std::max(content.maxY(), rect.maxY());
    Rect hit;
    placeSpan(rect.x + rect.width / 2, rect.width, minimumHit, left, right, hit.x, hit.width);
    placeSpan(rect.y + rect.height / 2, rect.height, minimumHit, top, bottom, hit.y, hit.height);
    return hit;
}

}  // namespace

std::optional<DeskMapLayout::Item> DeskMapLayout::item(Point point) const {
    for (const Item& candidate : items) {
        if (candidate.rect.contains(point)) return candidate;
    }
    // Used only when no drawn rectangle contains the point; the first matching item in layout
    // order wins.
    for (const Item& candidate : items) {
        if (candidate.hitRect.contains(point)) return candidate;
    }
    return std::nullopt;
}

std::optional<Rect> DeskMapLayout::rect(const DisplayID& id) const {
    for (const Item& candidate : items) {
        if (candidate.id == id) return candidate.rect;
    }
    return std::nullopt;
}

namespace DeskMapGeometry {

DeskMapLayout fit(const std::vector<DisplayTile>& tiles, Size size, double padding, double seam,
                  double minimumHit) {
    const auto framed = usableFrames(tiles);
    // Returns an empty layout when no frame is usable or the view is not positive in both axes;
    // the negated test also rejects NaN sizes.
    if (framed.empty() || !(size.width > 0 && size.height > 0)) return DeskMapLayout::empty();
    const Rect bounds = unionOf(framed);
    // Space inside the padding is at least 1 point per axis. Example: a 400×200 view, padding 10
    // and bounds 3840×1080 give min(380/3840, 180/1080) ≈ 0.099.
    const double scale = std::min(std::max(size.width - 2 * padding, 1.0) / bounds.width,
                                  std::max(size.height - 2 * padding, 1.0) / bounds.height);
    // Centres the scaled bounds. In the example above, the height is 1080×0.099 ≈ 106.9, so
    // originY ≈ (200−106.9)/2 ≈ 46.6.
    const double originX = (size.width - bounds.width * scale) / 2;
    const double originY = (size.height - bounds.height * scale) / 2;

    DeskMapLayout layout;
    layout.scale = scale;
    layout.contentRect = {originX, originY, bounds.width * scale, bounds.height * scale};
    for (const Framed& f : framed) {
        // Each tile keeps its offset from the bounds' corner, scaled and moved to the content's
        // origin.
        const Rect mapped{originX + (f.frame.x - bounds.x) * scale, originY + (f.frame.y - bounds.y) * scale,
                          f.frame.width * scale, f.frame.height * scale};
        // The inset is half the seam, capped at a quarter of the tile's width and height. With a
        // seam of 4 it is 2 unless the tile is under 8 points on a side.
        const double by = std::min(mapped.height * 0.25, std::min(mapped.width * 0.25, seam * 0.5));
        const Rect drawn = snap(inset(mapped, by));
        // Hit areas are built against the content rectangle so they never spill into the padding
        // beyond what the drawn rectangle already covers.
        layout.items.push_back({f.id, drawn, hitRect(drawn, minimumHit, layout.contentRect)});
    }
    return layout;
}

double preferredHeight(const std::vector<DisplayTile>& tiles, double width, double padding,
                       DeskMapRange range) {
    const auto framed = usableFrames(tiles);
    // With no usable tile the map asks for the smallest height in the range.
    if (framed.empty()) return range.minimum;
    const Rect bounds = unionOf(framed);
    // Here only the width sets the scale, unlike fit(). Example: width 400, padding 10 and bounds
    // 3840×1080 give 1080×(380/3840)+20 ≈ 126.9 before clamping.
    const double scale = std::max(width - 2 * padding, 1.0) / bounds.width;
    const double height = bounds.height * scale + 2 * padding;
    // Clamps into the range; if the minimum exceeds the maximum, the minimum wins.
    return std::max(range.minimum, std::min(height, range.maximum));
}

}  // namespace DeskMapGeometry

std::ostream& operator<<(std::ostream& out, const DeskMapRange& range) {
    return out << "[" << range.minimum << ", " << range.maximum << "]";
}

std::ostream& operator<<(std::ostream& out, const DeskMapLayout::Item& item) {
    return out << "Item(" << item.id << " at " << item.rect << ", hit " << item.hitRect << ")";
}

std::ostream& operator<<(std::ostream& out, const DeskMapLayout& layout) {
    out << "DeskMapLayout(scale " << layout.scale << ", content " << layout.contentRect << ", items [";
    for (const auto& item : layout.items) out << "\n  " << item;
    return out << "])";
}

}  // namespace zoriva
