// Which of several frames a rectangle lies on: the one it shares the most
// area with. Used wherever a window is attributed to one display.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "zoriva/foundation/Rect.hpp"

namespace zoriva {

// The index of the frame whose overlap with `rect` has the largest positive
// area; the earliest frame keeps a tie. None when no frame shares any area
// (see Rect::intersection). All frames and `rect` are in the same space.
std::optional<std::size_t> largestOverlap(const Rect& rect, std::span<const Rect> frames);

}  // namespace zoriva
