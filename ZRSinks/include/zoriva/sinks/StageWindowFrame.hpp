// The Stage window's frame as it is saved between runs: the top-left corner
// of its content in root-window pixels and the content's size.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace zoriva {

struct StageWindowFrame {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    // Whole numbers "x y width height", single spaces between.
    std::string text() const;
    // None unless `text` is exactly that, with each side 1...32767 and the
    // corner within -32768...32767 (the X protocol's ranges).
    static std::optional<StageWindowFrame> parse(std::string_view text);

    bool operator==(const StageWindowFrame&) const = default;
};

std::ostream& operator<<(std::ostream& out, const StageWindowFrame& frame);

}  // namespace zoriva
