/*
 * Sizes the thin tally window along the top of each display and places the bar and badge inside
 * it; differs() decides whether a shown window is far enough from the wanted frame to be moved.
 */
#include "zoriva/ui/EdgeTallyGeometry.hpp"

#include <algorithm>
#include <cmath>

namespace zoriva::EdgeTallyGeometry {

namespace {

// Tall enough for either the bar or the badge, whichever reaches lower.
constexpr double windowHeight = std::max(barThickness, badgeTop + badgeSize.height);

// A difference under one point counts as unmoved; a NaN difference counts as moved.
bool moved(double a, double b) { return !(std::abs(a - b) < 1); }

}  // namespace

Rect windowFrame(const Rect& deskFrame, double ratio) {
    // A non-finite or non-positive ratio falls back to 1. Example: a 3840-wide frame with ratio 2
    // gives a 1920-wide window.
    const double scale = std::isfinite(ratio) && ratio > 0 ? ratio : 1;
    const Rect display = deskFrame.standardized();
    return {display.x, display.y, display.width / scale, std::min(windowHeight, display.height / scale)};
}

Rect bar(Size window) { return {0, 0, window.width, std::min(barThickness, window.height)}; }

Rect badge(Size window) {
    // The badge sits at badgeLeft unless the window is too narrow, in which case it slides left
    // but never below 0.
    const double left = std::min(badgeLeft, std::max(0.0, window.width - badgeSize.width));
    return {left, badgeTop, badgeSize.width, badgeSize.height};
}

bool differs(const Rect& shown, const Rect& wanted) {
    const Rect a = shown.standardized();
    const Rect b = wanted.standardized();
    return moved(a.minX(), b.minX()) || moved(a.minY(), b.minY()) || moved(a.maxX(), b.maxX()) ||
           moved(a.maxY(), b.maxY()) || moved(a.width, b.width) || moved(a.height, b.height);
}

}  // namespace zoriva::EdgeTallyGeometry
