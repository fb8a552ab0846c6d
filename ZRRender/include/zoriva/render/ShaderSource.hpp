// The compositor's GLSL 4.30 source, held in the program. One text declares
// the uniform block, the shared routines and every entry point; a program is
// built from it by naming its entry point (see `stageSource`).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "zoriva/render/ProgramVariant.hpp"

namespace zoriva {

struct ShaderSource {
    static constexpr std::string_view vertexEntry = "zr_quad_vertex";
    static constexpr std::array<std::string_view, 6> fragmentEntries{
        "zr_tile_fragment",     "zr_shape_fragment",    "zr_shadow_fragment",
        "zr_text_fragment",     "zr_prescale_fragment", "zr_surround_fragment"};

    // The whole text, with entry points for every stage.
    static std::string_view text();
    // A compilable shader whose main() calls `entry`; the vertex entry gives a
    // vertex shader, any other a fragment shader. `variant` selects the
    // compiled form of the tile, scale and surround entries.
    static std::string stageSource(std::string_view entry, const ProgramVariant& variant = {});
};

}  // namespace zoriva
