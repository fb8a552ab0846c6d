// Small builders for the tiles and snapshots the tests describe.
#pragma once

#include <optional>
#include <sstream>
#include <string>

#include "zoriva/foundation/DisplayTile.hpp"
#include "zoriva/foundation/StageSnapshot.hpp"

namespace zoriva::testing {

// A shared display in the picture unless the test says otherwise.
inline DisplayTile tile(const char* id, std::int64_t number, TileRole role = TileRole::spotlight) {
    DisplayTile t;
    t.id = DisplayID(id);
    t.number = number;
    t.name = std::string("Display ") + id;
    t.colorIndex = number - 1;
    t.isShared = role != TileRole::off;
    t.role = role;
    t.deskFrame = {double(number - 1) * 1920, 0, 1920, 1080};
    return t;
}

inline DisplayTile unshared(const char* id, std::int64_t number) { return tile(id, number, TileRole::off); }

inline DisplayTile neverShare(DisplayTile t) {
    t.isNeverShare = true;
    return t;
}

// Held back as a twin of a never-share display.
inline DisplayTile indistinct(DisplayTile t) {
    t.isNeverShare = true;
    t.isIndistinct = true;
    return t;
}

inline DisplayTile blanked(DisplayTile t) {
    t.isBlanked = true;
    return t;
}

inline DisplayTile withRatio(DisplayTile t, double pxPerPt,
                             std::optional<ReadabilityLevel> level = std::nullopt) {
    t.pxPerPt = pxPerPt;
    t.readability = level;
    return t;
}

template <typename T>
std::string printed(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace zoriva::testing
