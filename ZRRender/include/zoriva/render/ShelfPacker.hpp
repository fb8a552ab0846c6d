// Places rectangles in rows (shelves) across a strip of fixed width, left to
// right, opening a new shelf below when a row is full. Used for the scratch
// rectangles of all tiles of one frame, which share one texture per pass.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>

namespace zoriva {

struct ShelfPacker {
    struct Position {
        std::int64_t x = 0;
        std::int64_t y = 0;
        bool operator==(const Position&) const = default;
    };

    std::int64_t width = 0;
    std::int64_t maxHeight = 0;
    std::int64_t usedHeight = 0;
    std::int64_t shelfX = 0;
    std::int64_t shelfY = 0;
    std::int64_t shelfHeight = 0;

    // Where a w x h rectangle goes; none (and no change) when it is empty,
    // wider than the strip or would reach below `maxHeight`.
    std::optional<Position> place(std::int64_t w, std::int64_t h);

    bool operator==(const ShelfPacker&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ShelfPacker& packer);

}  // namespace zoriva
