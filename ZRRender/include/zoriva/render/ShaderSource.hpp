// The compositor's GLSL 4.30 source, held in the program. One text declares
// the uniform block, the shared routines and every entry point; a program is
// built from it by naming its entry point (see `stageSource`).
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace zoriva {

struct ShaderSource {
    static constexpr std::string_view vertexEntry = "zr_quad_vertex";
    static constexpr std::array<std::string_view, 6> fragmentEntries{
        "zr_tile_fragment",     "zr_shape_fragment",    "zr_shadow_fragment",
        "zr_text_fragment",     "zr_prescale_fragment", "zr_surround_fragment"};

    // The whole text, with entry points for every stage.
    static std::string_view text();
    // A compilable shader whose main() calls `entry`; the vertex entry gives a
    // vertex shader, any other a fragment shader. `unityOnly` leaves the
    // resampling out of the tile entry: llvmpipe runs both sides of a branch
    // under a mask, so unity tiles would pay for the area filter they skip.
    static std::string stageSource(std::string_view entry, bool unityOnly = false);
};

}  // namespace zoriva
