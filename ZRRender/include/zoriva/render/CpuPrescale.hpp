// The prescale pass of a gamma-space tile, computed on the CPU for software
// renderers. There a tile that shrinks a large surface costs llvmpipe nine or
// more bilinear reads per pixel and the upload of the whole surface, while
// the CPU reads each source texel about once and uploads only the result.
// It computes what the prescale program computes, from the same uniforms:
// the same footprints, weights and clamps to the readable texels.
#pragma once

#include <cstdint>
#include <vector>

#include "zoriva/foundation/Surface.hpp"
#include "zoriva/render/QuadUniforms.hpp"

namespace zoriva {

// Whether a tile drawn with `tile` (resampled, not 1:1) costs the GPU enough
// reads per pixel that a software renderer does better on the CPU: at least
// two tap pairs on both axes, that is reductions from about 2.5:1.
bool worthPrescalingOnCpu(const QuadUniforms& tile);

// The scratch rectangle of the prescale job `job` (its quad), BGRA with
// alpha 255 like the BGRA `pixels` of the `width` x `height` surface.
// False, with `bgra` untouched, when the pixels do not hold the whole
// surface or the job's uniforms describe no filter.
bool prescaleOnCpu(const Surface::Pixels& pixels, std::int64_t width, std::int64_t height,
                   const QuadUniforms& job, std::vector<std::uint8_t>& bgra);

}  // namespace zoriva
