#include "zoriva/sinks/PointerBarrierLines.hpp"

#include <algorithm>
#include <array>
#include <optional>

namespace zoriva {

namespace {

struct Span {
    std::int32_t from = 0;  // inclusive
    std::int32_t to = 0;    // exclusive
};

// The frame's rows (for a vertical line) or columns (horizontal) as a span,
// when it holds the pixel column or row `at` across the line.
std::optional<Span> alongLine(const Rect& frame, bool vertical, std::int32_t at) {
    const double across = vertical ? frame.minX() : frame.minY();
    const double acrossEnd = vertical ? frame.maxX() : frame.maxY();
    if (!(at >= across && at < acrossEnd)) return std::nullopt;
    const double along = vertical ? frame.minY() : frame.minX();
    const double alongEnd = vertical ? frame.maxY() : frame.maxX();
    return Span{std::int32_t(along), std::int32_t(alongEnd)};
}

// Where real displays lie on both sides of the line at `position`: the pointer
// crosses there from one real display to another.
std::vector<Span> sharedSpans(const std::vector<Rect>& frames, bool vertical, std::int32_t position) {
    std::vector<Span> shared;
    for (const Rect& before : frames) {
        const auto first = alongLine(before, vertical, position - 1);
        if (!first) continue;
        for (const Rect& after : frames) {
            const auto second = alongLine(after, vertical, position);
            if (!second) continue;
            const Span both{std::max(first->from, second->from), std::min(first->to, second->to)};
            if (both.from < both.to) shared.push_back(both);
        }
    }
    return shared;
}

// The line's ends once reached out from [start, end] by up to `reach`, each
// stopping before the nearest shared span.
Span reached(Span edge, const std::vector<Span>& shared, std::int32_t reach) {
    std::int32_t from = std::max(edge.from - reach, 0);
    std::int32_t to = edge.to + reach;
    for (const Span& span : shared) {
        if (span.to <= edge.from) from = std::max(from, span.to);
        if (span.from > edge.to) to = std::min(to, span.from - 1);
    }
    return {from, to};
}

BarrierLine vertical(std::int32_t x, Span rows, BarrierLine::Exit exit) { return {x, rows.from, x, rows.to, exit}; }
BarrierLine horizontal(std::int32_t y, Span columns, BarrierLine::Exit exit) {
    return {columns.from, y, columns.to, y, exit};
}

}  // namespace

// The right and bottom lines lie one past the region's last pixel, where the
// server stops a pointer moving in.
std::vector<BarrierLine> pointerBarrierLines(Rect region, const std::vector<Rect>& realFrames,
                                             std::int32_t reach) {
    const auto left = std::int32_t(region.minX());
    const auto top = std::int32_t(region.minY());
    const auto right = std::int32_t(region.maxX());
    const auto bottom = std::int32_t(region.maxY());
    const Span rows{top, bottom};
    const Span columns{left, right};
    using Exit = BarrierLine::Exit;
    return {
        vertical(left, reached(rows, sharedSpans(realFrames, true, left), reach), Exit::left),
        vertical(right, reached(rows, sharedSpans(realFrames, true, right), reach), Exit::right),
        horizontal(top, reached(columns, sharedSpans(realFrames, false, top), reach), Exit::up),
        horizontal(bottom, reached(columns, sharedSpans(realFrames, false, bottom), reach), Exit::down),
    };
}

std::ostream& operator<<(std::ostream& out, const BarrierLine& line) {
    constexpr std::array exits{"left", "right", "up", "down"};
    return out << "BarrierLine{" << line.x1 << "," << line.y1 << " to " << line.x2 << "," << line.y2 << ", exit "
               << exits[static_cast<std::size_t>(line.exit)] << "}";
}

}  // namespace zoriva
