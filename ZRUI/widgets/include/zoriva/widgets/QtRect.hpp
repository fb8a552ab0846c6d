// Qt's integer rectangles as the interface's own.
#pragma once

#include <QRect>

#include "zoriva/foundation/Rect.hpp"

namespace zoriva {

inline Rect toRect(const QRect& rect) {
    return {double(rect.x()), double(rect.y()), double(rect.width()), double(rect.height())};
}

}  // namespace zoriva
