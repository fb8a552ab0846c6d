// Size rules of the Stage window, in points unless a name says pixels.
#pragma once

#include "zoriva/foundation/PixelSize.hpp"
#include "zoriva/foundation/Rect.hpp"
#include "zoriva/foundation/Size.hpp"

namespace zoriva::StageWindowGeometry {

// The narrowest the Stage window gets.
inline constexpr double minimumWidth = 320;

// The largest size of the canvas's aspect within `available`, in whole
// points (width floored). Zero for an empty canvas or no room.
Size aspectFit(PixelSize canvas, Size available);
// One canvas pixel per screen pixel when that fits in 92 % of `available`;
// otherwise the canvas fitted into 80 % of it, never narrower than
// minimumWidth. A `backingScale` that is not positive counts as 1.
Size defaultSize(PixelSize canvas, double backingScale, Size available);
// The size a window `width` wide takes for `canvas`: at least minimumWidth
// wide, both sides rounded, the height following the canvas's aspect.
Size sizeForCanvas(double width, PixelSize canvas);
// Where a `picture` sits in a window of `window` pixels: aspect-fitted,
// centred with its offsets rounded down. Empty when either is empty.
Rect letterbox(PixelSize picture, PixelSize window);

}  // namespace zoriva::StageWindowGeometry
