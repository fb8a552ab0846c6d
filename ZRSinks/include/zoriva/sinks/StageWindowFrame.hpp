// The Stage window's frame as it is saved between runs: the top-left corner
// of its content in root-window pixels and the content's size, with the text
// it is saved as.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "zoriva/foundation/PixelRect.hpp"

namespace zoriva {

struct StageWindowFrame : PixelRect {
    // Whole numbers "x y width height", single spaces between.
    std::string text() const;
    // None unless `text` is exactly that, with each side 1...32767 and the
    // corner within -32768...32767 (the X protocol's ranges).
    static std::optional<StageWindowFrame> parse(std::string_view text);

    bool operator==(const StageWindowFrame&) const = default;
};

std::ostream& operator<<(std::ostream& out, const StageWindowFrame& frame);

}  // namespace zoriva
