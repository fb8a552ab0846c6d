/*
 * Works out stage window sizes from a canvas in pixels and the space available. aspectFit is the
 * shared core: defaultSize and letterbox both fit a picture to a box through it. sizeForCanvas
 * derives a height from a chosen width.
 */
#include "zoriva/sinks/StageWindowGeometry.hpp"

#include <algorithm>
#include <cmath>

namespace zoriva::StageWindowGeometry {

namespace {
// The native size is kept while it uses no more than this share of the available space on both
// axes.
constexpr double nativeShare = 0.92;
// Otherwise the window is fitted into this share of the available space.
constexpr double fittedShare = 0.8;
}  // namespace

// Returns an empty Size for any empty canvas or box. For 1920x1080 in 1000x500, the width is
// floor(min(500*1.777…, 1000)) = 888 and the height is round(499.5) = 500.
Size aspectFit(PixelSize canvas, Size available) {
    if (canvas.width <= 0 || canvas.height <= 0 || !(available.width > 0) ||
        !(available.height > 0)) {
        return {};
    }
    const double ratio = canvas.aspectRatio();
    double width = std::floor(std::min(available.height * ratio, available.width));
    double height = std::round(width / ratio);
    // Rounding can push the height past the box. With a height of 499.7 the first pass gives
    // 888x500, so this falls back to the floored height, 499, and gives width floor(1.777…*499) =
    // 887.
    if (height > available.height) {
        width = std::floor(ratio * std::floor(available.height));
        height = std::floor(available.height);
    }
    return {width, height};
}

Size defaultSize(PixelSize canvas, double backingScale, Size available) {
    // A backing scale of zero or less counts as 1.
    const double scale = backingScale > 0 ? backingScale : 1;
    const Size native{double(canvas.width) / scale, double(canvas.height) / scale};
    // For a 3840x2160 canvas at scale 2, the native size is 1920x1080. That is kept only if it
    // fits within 92% of the space on both axes.
    if (native.width <= available.width * nativeShare && native.height <= available.height * nativeShare) {
        return native;
    }
    const Size fitted =
        aspectFit(canvas, {available.width * fittedShare, available.height * fittedShare});
    // When the fit is narrower than minimumWidth, the window is made minimumWidth wide even if
    // that exceeds the available space. An empty canvas returns the empty fit instead.
    if (fitted.width >= minimumWidth || canvas.width <= 0 || canvas.height <= 0) return fitted;
    return {minimumWidth, std::round(minimumWidth / canvas.aspectRatio())};
}

Size sizeForCanvas(double width, PixelSize canvas) {
    // The width is raised to at least minimumWidth and rounded, and the height follows the
    // canvas's proportions.
    const double wide = std::round(std::max(width, minimumWidth));
    return {wide, std::round(wide * double(canvas.height) / double(canvas.width))};
}

Rect letterbox(PixelSize picture, PixelSize window) {
    const Size fitted = aspectFit(picture, {double(window.width), double(window.height)});
    if (fitted.width <= 0 || fitted.height <= 0) return {};
    // Centres the fit, flooring odd margins. For 1920x1080 in a 1000x1000 window, the fit is
    // 1000x563 and it is placed at (0, 218).
    return {std::floor((double(window.width) - fitted.width) / 2),
            std::floor((double(window.height) - fitted.height) / 2), fitted.width, fitted.height};
}

}  // namespace zoriva::StageWindowGeometry
