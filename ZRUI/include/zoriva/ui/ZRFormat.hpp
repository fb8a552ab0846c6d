// Numbers as the presenter reads them. Every function absorbs NaN and
// infinities rather than printing them.
#pragma once

#include <cstdint>
#include <string>

#include "zoriva/foundation/PixelSize.hpp"

namespace zoriva::ZRFormat {

// Stream pixels per point to hundredths: "0.75", "1.05". Below 0 (and NaN) reads as 0.
std::string pxPerPt(double value);

// An on-air timer from whole seconds (rounded down, negative as 0): "0:07",
// "59:59", and from an hour "1:00:00".
std::string timer(double seconds);

// The same duration in words: "1 hour, 2 minutes, 5 seconds", "0 seconds".
std::string spokenDuration(double seconds);

// "1 display", "3 displays".
std::string displayCount(std::int64_t count);

// "1920 × 1080".
std::string canvas(const PixelSize& size);

}  // namespace zoriva::ZRFormat
