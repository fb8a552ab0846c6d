// One display as the interface shows it; `id` is its identity.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "zoriva/foundation/DisplayID.hpp"
#include "zoriva/foundation/ReadabilityLevel.hpp"
#include "zoriva/foundation/Rect.hpp"
#include "zoriva/foundation/TileRole.hpp"

namespace zoriva {

struct DisplayTile {
    DisplayID id{};
    std::int64_t number = 0;  // 1-based desk position
    std::string name{};
    std::int64_t colorIndex = 0;  // into the identity palette
    bool isShared = false;
    bool isBlanked = false;
    bool isNeverShare = false;
    TileRole role = TileRole::off;  // off when not shared
    // Stream pixels per source point, none when not in the picture.
    std::optional<double> pxPerPt{};
    std::optional<ReadabilityLevel> readability{};
    Rect deskFrame{};                  // desk points
    std::optional<Rect> canvasFrame{};  // settled frame in canvas pixels, none when not drawn
    // Never shared because Zoriva cannot tell it from a never-share twin; isNeverShare is set too.
    bool isIndistinct = false;

    bool operator==(const DisplayTile&) const = default;
};

std::ostream& operator<<(std::ostream& out, const DisplayTile& tile);

}  // namespace zoriva
