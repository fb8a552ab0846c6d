// Where tiles sit on the canvas for the five layouts.
//
// Units: canvas pixels (origin top-left, y down) unless a parameter says desk
// points. Aspects are width / height. Every function returns one rectangle per
// input, in input order, and absorbs degenerate input: an aspect that is not
// positive finite counts as 1.0.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "zoriva/core/api.hpp"

namespace zoriva::core::layout {

// The spacing of one canvas, scaled by `unit` from a 1920 x 1080 design.
struct LayoutMetrics {
    double canvas_width = 0;
    double canvas_height = 0;
    double unit = 0;          // min(H / 1080, W / 1920)
    double margin = 0;        // 24 unit: empty border around the picture
    double gap = 0;           // 16 unit: between tiles and around Lift strips
    double inset_margin = 0;  // 8 unit: Inset spotlight border, extra inset edge distance
    double inset_gap = 0;     // 12 unit: between two insets

    static LayoutMetrics from_canvas(std::uint32_t width, std::uint32_t height);
    // The canvas less the margin on every side.
    Rect available() const;

    bool operator==(const LayoutMetrics&) const = default;
};

// The spotlight's share of the available width per size step, in percent.
inline constexpr double SPOTLIGHT_PERCENTS[] = {60, 70, 80, 90};

// (100 - percent) / 100 for the step; a step past the last reads as the last.
double rail_fraction(std::uint32_t step);

// `aspect` fitted inside `box` as large as possible and centred in it; a tie
// between width and height bound takes the width.
Rect fit_inside(double aspect, const Rect& box);

// A row (or, when `vertical`, a column) of tiles packed tightly and centred in
// `area`, each fitted in an equal cell, `gap` apart.
std::vector<Rect> pack(const std::vector<double>& aspects, const Rect& area, bool vertical,
                       double gap);

// The Spotlight layout's rail: a column on the right, `fraction` of the
// available width wide.
std::vector<Rect> rail(const std::vector<double>& aspects, const LayoutMetrics& metrics,
                       double fraction);

// Rows of tiles, each row filling the width of `area` at equal height, shrunk
// together (never enlarged) when they overflow its height; the block is
// centred. Empty rows take no height.
std::vector<Rect> justify(const std::vector<std::vector<double>>& rows, const Rect& area,
                          double gap);

// One row below four tiles, else two rows with the larger half on top.
std::vector<Rect> split(const std::vector<double>& aspects, const LayoutMetrics& metrics);

// The Inset layout's small tiles along the bottom edge, the last in the
// bottom-right corner; shrunk uniformly when they overflow the width.
std::vector<Rect> insets(const std::vector<double>& aspects, const LayoutMetrics& metrics);

// Desk frames (desk points) scaled as one block into the available area,
// proportions kept. Non-finite positions count as 0 and degenerate sizes as 0.
std::vector<Rect> desk_fitted(const std::vector<Rect>& frames, const LayoutMetrics& metrics);

// `desk_fitted` with each tile shrunk on every side by min(gap, w, h) / 4, so
// displays that touch on the desk sit gap / 2 apart.
std::vector<Rect> desk(const std::vector<Rect>& frames, const LayoutMetrics& metrics);

std::ostream& operator<<(std::ostream& out, const LayoutMetrics& metrics);

}  // namespace zoriva::core::layout
