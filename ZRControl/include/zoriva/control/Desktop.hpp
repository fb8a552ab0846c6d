// What the Stage engine asks the desktop directly, at the moment a hotkey or
// the interface needs it. Main thread only.
#pragma once

#include <optional>

#include "zoriva/foundation/Point.hpp"
#include "zoriva/foundation/Rect.hpp"

namespace zoriva {

class Desktop {
public:
    virtual ~Desktop() = default;

    // The pointer in desk points; none when it cannot be read.
    virtual std::optional<Point> pointerLocation() = 0;
    // The front application's frontmost normal window at least 40 by 40
    // points, in desk points; none when there is no such window.
    virtual std::optional<Rect> frontWindowFrame() = 0;
};

}  // namespace zoriva
