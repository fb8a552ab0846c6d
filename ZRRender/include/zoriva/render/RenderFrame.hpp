// The Stage picture as the engine hands it to a compositor.
#pragma once

#include <ostream>
#include <vector>

#include "zoriva/foundation/PixelSize.hpp"
#include "zoriva/foundation/RGBA.hpp"
#include "zoriva/render/RenderSlate.hpp"
#include "zoriva/render/RenderTile.hpp"

namespace zoriva {

struct RenderFrame {
    PixelSize canvas{};
    RGBA background{};  // the target is cleared to it
    std::vector<RenderTile> tiles{};  // later tiles over earlier ones
    RenderSlate slate = slate::None{};  // any other case draws only the slate

    bool operator==(const RenderFrame&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RenderFrame& frame);

}  // namespace zoriva
