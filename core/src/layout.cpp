/*
 * Computes tile rectangles on a canvas. LayoutMetrics scales margins and gaps from a 1920x1080
 * reference. rail stacks tiles in a right-hand strip, split justifies one or two rows, insets
 * lines small tiles along the bottom-right, and desk reproduces the relative placement of given
 * frames. All of them rest on fitted, pack and justify.
 */
#include "zoriva/core/layout.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <numeric>

#include "zoriva/core/geometry.hpp"

namespace zoriva::core::layout {

namespace {

using geometry::sanitized_aspect;
using geometry::Size;

// The largest size of aspect `aspect` inside (width, height); a tie is width-bound.
Size fitted(double aspect, double width, double height) {
    // Width-bound wins ties. fitted(2, 100, 100) gives {100, 50}, while fitted(0.5, 100, 100) hits
    // the first branch and gives {50, 100}.
    const double a = sanitized_aspect(aspect);
    if (width / a > height) {
        return {height * a, height};
    }
    return {width, width / a};
}

double main_size(const Size& size, bool vertical) {
    return vertical ? size.h : size.w;
}

}  // namespace

LayoutMetrics LayoutMetrics::from_canvas(std::uint32_t width, std::uint32_t height) {
    const double w = width;
    const double h = height;
    // The smaller ratio wins, so a 3840x2160 canvas gets unit 2 and every spacing metric is a
    // fixed multiple (24, 16, 8, 12) of it.
    const double unit = std::min(h / 1080, w / 1920);
    return {w, h, unit, 24 * unit, 16 * unit, 8 * unit, 12 * unit};
}

Rect LayoutMetrics::available() const {
    return {margin, margin, canvas_width - 2 * margin, canvas_height - 2 * margin};
}

// Steps beyond the table use its last entry. The rail gets the share the spotlight leaves, so 75
// percent gives 0.25, and any percent over 100 gives 0.
double rail_fraction(std::uint32_t step) {
    constexpr auto last = std::size(SPOTLIGHT_PERCENTS) - 1;
    const double percent = SPOTLIGHT_PERCENTS[std::min<std::size_t>(step, last)];
    return std::max(100 - percent, 0.0) / 100;
}

Rect fit_inside(double aspect, const Rect& box) {
    const Size size = fitted(aspect, box.w, box.h);
    return {box.x + (box.w - size.w) / 2, box.y + (box.h - size.h) / 2, size.w, size.h};
}

std::vector<Rect> pack(const std::vector<double>& aspects, const Rect& area, bool vertical,
                       double gap) {
    // Each tile gets an equal cell along the main axis and is fitted inside it. The group is then
    // centred on the main axis using the tiles' real lengths, and each tile is centred across it.
    // Example: two tiles side by side in width 1000 with gap 20 get 490-wide cells.
    const auto n = static_cast<double>(aspects.size());
    std::vector<Rect> rects;
    if (aspects.empty()) {
        return rects;
    }
    const double total_gap = gap * (n - 1);
    const double cell_w = vertical ? area.w : (area.w - total_gap) / n;
    const double cell_h = vertical ? (area.h - total_gap) / n : area.h;

    rects.reserve(aspects.size());
    // run starts with the gaps and gains each tile's real length, so shorter tiles pull the group
    // toward the centre.
    double run = total_gap;
    for (const double aspect : aspects) {
        const Size size = fitted(aspect, cell_w, cell_h);
        run += main_size(size, vertical);
        rects.push_back({0, 0, size.w, size.h});
    }
    double cursor = vertical ? area.y + (area.h - run) / 2 : area.x + (area.w - run) / 2;
    for (Rect& rect : rects) {
        if (vertical) {
            rect.x = area.x + (area.w - rect.w) / 2;
            rect.y = cursor;
            cursor += rect.h + gap;
        } else {
            rect.x = cursor;
            rect.y = area.y + (area.h - rect.h) / 2;
            cursor += rect.w + gap;
        }
    }
    return rects;
}

std::vector<Rect> rail(const std::vector<double>& aspects, const LayoutMetrics& metrics,
                       double fraction) {
    const Rect available = metrics.available();
    const double width = fraction * available.w;
    const Rect area{metrics.margin + available.w - width, metrics.margin, width, available.h};
    return pack(aspects, area, true, metrics.gap);
}

// Each row first gets the height at which it exactly fills the width; a row of two square tiles in
// width 1000 with gap 20 is 490 high. All rows are then shrunk by one common factor if they
// overflow, never enlarged. The block is centred vertically and each row horizontally. Empty rows
// produce no tiles and no gap.
std::vector<Rect> justify(const std::vector<std::vector<double>>& rows, const Rect& area,
                          double gap) {
    // Row heights at full width; capped so a sliver of an aspect cannot make one infinite.
    std::vector<double> heights;
    heights.reserve(rows.size());
    double rows_used = 0;
    for (const auto& row : rows) {
        const double aspects = std::accumulate(
            row.begin(), row.end(), 0.0,
            [](double sum, double aspect) { return sum + sanitized_aspect(aspect); });
        const auto tiles = static_cast<double>(row.size());
        const double height = row.empty() ? 0.0 : (area.w - gap * (tiles - 1)) / aspects;
        heights.push_back(std::min(height, std::numeric_limits<double>::max()));
        rows_used += row.empty() ? 0 : 1;
    }
    const double total = std::accumulate(heights.begin(), heights.end(), 0.0);
    const double gaps = rows_used > 0 ? gap * (rows_used - 1) : 0.0;
    const double room = area.h - gaps;
    const double scale = total > room ? room / total : 1.0;

    std::vector<Rect> rects;
    double y = area.y + (area.h - (gaps + scale * total)) / 2;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].empty()) {
            continue;
        }
        const double height = scale * heights[r];
        double width = gap * (static_cast<double>(rows[r].size()) - 1);
        for (const double aspect : rows[r]) {
            width += height * sanitized_aspect(aspect);
        }
        double x = area.x + (area.w - width) / 2;
        for (const double aspect : rows[r]) {
            const double tile = height * sanitized_aspect(aspect);
            rects.push_back({x, y, tile, height});
            x += tile + gap;
        }
        y += height + gap;
    }
    return rects;
}

std::vector<Rect> split(const std::vector<double>& aspects, const LayoutMetrics& metrics) {
    const std::size_t n = aspects.size();
    if (n == 0) {
        return {};
    }
    // Fewer than four tiles form one row. Otherwise the first row takes the larger half, so 5
    // tiles become rows of 3 and 2.
    const std::size_t first = n < 4 ? n : (n + 1) / 2;
    std::vector<std::vector<double>> rows{{aspects.begin(), aspects.begin() + first}};
    if (first < n) {
        rows.emplace_back(aspects.begin() + first, aspects.end());
    }
    return justify(rows, metrics.available(), metrics.gap);
}

// Each tile fits a box 19% of the canvas wide and 26% high. Tiles share a bottom edge and are
// packed from the bottom-right corner. If their total width exceeds the room, all are shrunk by
// one factor.
std::vector<Rect> insets(const std::vector<double>& aspects, const LayoutMetrics& metrics) {
    const double width = metrics.canvas_width;
    const double height = metrics.canvas_height;
    std::vector<Rect> rects;
    rects.reserve(aspects.size());
    double widths = 0;
    for (const double aspect : aspects) {
        const Size size = fitted(aspect, 0.19 * width, 0.26 * height);
        widths += size.w;
        rects.push_back({0, 0, size.w, size.h});
    }
    const double edge = metrics.margin + metrics.inset_margin;
    const double gaps =
        aspects.empty() ? 0.0 : metrics.inset_gap * (static_cast<double>(aspects.size()) - 1);
    const double room = width - 2 * edge - gaps;
    const double scale = widths > 0 && widths > room ? std::max(room / widths, 0.0) : 1.0;
    double cursor = width - edge;
    // Walking backwards puts the last tile at the right edge while keeping left-to-right order.
    for (auto rect = rects.rbegin(); rect != rects.rend(); ++rect) {
        rect->w *= scale;
        rect->h *= scale;
        rect->x = cursor - rect->w;
        rect->y = height - edge - rect->h;
        cursor -= rect->w + metrics.inset_gap;
    }
    return rects;
}

// Takes the bounding box of the sanitized frames, scales it uniformly to fit the available area
// and centres it, keeping relative positions. A zero-size box gives an infinite or NaN scale,
// which becomes 0 and collapses every tile onto the centre.
std::vector<Rect> desk_fitted(const std::vector<Rect>& frames, const LayoutMetrics& metrics) {
    std::vector<Rect> rects;
    if (frames.empty()) {
        return rects;
    }
    rects.reserve(frames.size());
    double left = INFINITY;
    double top = INFINITY;
    double right = -INFINITY;
    double bottom = -INFINITY;
    for (const Rect& frame : frames) {
        const Rect f = geometry::sanitized(frame);
        left = std::min(left, f.x);
        top = std::min(top, f.y);
        right = std::max(right, f.x + f.w);
        bottom = std::max(bottom, f.y + f.h);
        rects.push_back(f);
    }
    const Rect available = metrics.available();
    const double box_w = right - left;
    const double box_h = bottom - top;
    double scale = std::min(available.w / box_w, available.h / box_h);
    if (!geometry::is_positive_finite(scale)) {
        scale = 0;
    }
    const double ox = metrics.margin + (available.w - box_w * scale) / 2;
    const double oy = metrics.margin + (available.h - box_h * scale) / 2;
    for (Rect& rect : rects) {
        rect = {ox + (rect.x - left) * scale, oy + (rect.y - top) * scale, rect.w * scale,
                rect.h * scale};
    }
    return rects;
}

std::vector<Rect> desk(const std::vector<Rect>& frames, const LayoutMetrics& metrics) {
    std::vector<Rect> rects = desk_fitted(frames, metrics);
    for (Rect& rect : rects) {
        // Each tile shrinks by a quarter gap per side to separate neighbours, but never by more
        // than a quarter of its own size, so no size goes negative.
        const double d = std::min({metrics.gap / 4, rect.w / 4, rect.h / 4});
        rect = {rect.x + d, rect.y + d, rect.w - 2 * d, rect.h - 2 * d};
    }
    return rects;
}

std::ostream& operator<<(std::ostream& out, const LayoutMetrics& metrics) {
    return out << "LayoutMetrics(" << metrics.canvas_width << " x " << metrics.canvas_height
               << " unit " << metrics.unit << ")";
}

}  // namespace zoriva::core::layout
