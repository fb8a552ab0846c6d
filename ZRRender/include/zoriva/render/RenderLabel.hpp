// The chip that names a tile: its display's number, optionally its name, in
// its identity colour, at one corner of the tile.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "zoriva/foundation/RGBA.hpp"

namespace zoriva {

struct RenderLabel {
    enum class Corner : std::uint8_t { topLeft, topRight, bottomLeft, bottomRight };

    std::int64_t number = 0;
    std::optional<std::string> text{};
    RGBA color{};
    float opacity = 1;
    Corner corner = Corner::topLeft;

    bool operator==(const RenderLabel&) const = default;
};

std::ostream& operator<<(std::ostream& out, RenderLabel::Corner corner);
std::ostream& operator<<(std::ostream& out, const RenderLabel& label);

}  // namespace zoriva
