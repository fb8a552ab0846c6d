// The passes that take a display's pixels to a smaller capture size without
// aliasing. A bilinear read at exactly 2:1 is the box average of 2×2 pixels,
// and one under 2:1 reads every source pixel; so a reduction is a chain of
// halvings followed by one last pass under 2:1. A single bilinear pass at
// 2.5:1 skips source pixels and leaves bands on fine text.
#pragma once

#include <vector>

#include "zoriva/foundation/PixelRect.hpp"
#include "zoriva/foundation/PixelSize.hpp"

namespace zoriva::DownscaleChain {

// The size of each pass, in order, the last one `target`. The display is
// composed into the first; each later pass reads the one before. An axis
// that needs fewer halvings than the other keeps its final size in the later
// passes. One pass when neither axis shrinks by 2 or more. Sizes below 1
// are taken as 1.
std::vector<PixelSize> passes(PixelSize source, PixelSize target);

// The target pixels that `rect` (in source pixels) touches when the source is
// drawn at `scaleX`, `scaleY` target pixels per source pixel: rounded outwards.
PixelRect scaleToEnclosingRect(const PixelRect& rect, double scaleX, double scaleY);

}  // namespace zoriva::DownscaleChain
