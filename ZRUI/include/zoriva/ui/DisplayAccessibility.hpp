// What assistive technology reads for a display's key.
#pragma once

#include <ostream>
#include <string>

#include "zoriva/foundation/DisplayTile.hpp"
#include "zoriva/foundation/StageSnapshot.hpp"

namespace zoriva {

struct DisplayAccessibility {
    std::string label{};        // "Display 2, DELL U2720Q"
    std::string value{};        // "live, readable, 0.82 pixels per point"
    std::string description{};  // the key's hint

    static DisplayAccessibility resolve(const DisplayTile& tile, const StageSnapshot& snapshot);

    bool operator==(const DisplayAccessibility&) const = default;
};

std::ostream& operator<<(std::ostream& out, const DisplayAccessibility& accessibility);

}  // namespace zoriva
