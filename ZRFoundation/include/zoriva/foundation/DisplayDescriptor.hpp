// One physical display as the platform reports it.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "zoriva/foundation/DisplayID.hpp"
#include "zoriva/foundation/PixelSize.hpp"
#include "zoriva/foundation/Rect.hpp"

namespace zoriva {

struct DisplayDescriptor {
    DisplayID id{};
    std::uint32_t cgDisplayID = 0;  // the platform's current number for it, used to capture it
    std::string name{};
    Rect frame{};                     // desk points
    PixelSize pixelSize{};            // native size of its backing store
    double scale = 1.0;             // pixels per point
    double refreshHz = 0;
    bool isBuiltin = false;
    bool isMain = false;            // the origin of the desk
    bool isVirtual = false;         // never offered for sharing (the application's own included)

    bool operator==(const DisplayDescriptor&) const = default;
};

// Stable sort by the frame's minimum x, then minimum y, then the identity text.
std::vector<DisplayDescriptor> deskOrdered(std::vector<DisplayDescriptor> displays);
// The displays that are not virtual, in desk order.
std::vector<DisplayDescriptor> shareable(std::vector<DisplayDescriptor> displays);

std::ostream& operator<<(std::ostream& out, const DisplayDescriptor& display);

}  // namespace zoriva
