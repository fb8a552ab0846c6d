// Which compiled form of a resampling program draws a quad. llvmpipe runs a
// loop whose bound comes from a uniform one lane at a time, and both sides of
// every branch under a mask, so the tap counts, the filter space, the unity
// read and the edge treatment are compiled into each variant instead of read
// from the uniforms.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "zoriva/render/FilterSpace.hpp"
#include "zoriva/render/QuadUniforms.hpp"

namespace zoriva {

struct ProgramVariant {
    bool unity = false;      // one unfiltered read per pixel, no area filter
    bool sharpened = false;  // unity with the sharpening kernel
    bool interior = false;   // every pixel wholly inside the tile: no edge, frame or hairline
    // A unity interior at full opacity: a plain texture read at coordinates
    // carried from the corners, which llvmpipe recognises and runs as a blit.
    bool copy = false;
    FilterSpace space = FilterSpace::gamma;
    std::int32_t pairsX = 1;  // tap pairs per axis, a compiled count (see `compiledPairs`)
    std::int32_t pairsY = 1;
    std::int32_t surroundTaps = 1;  // surround samples per axis

    // The preprocessor lines that select this variant in the shader source.
    std::string defines() const;
    // A short name, unique per variant, usable in a file name.
    std::string name() const;

    bool operator==(const ProgramVariant&) const = default;
};

// The smallest compiled tap count that holds `pairs` (1, 2, 3, 4, 6, 8, 12 or
// 16): pairs beyond the footprint weigh nothing, so rounding up changes no
// value, and it keeps the number of variants a moving tile meets small.
std::int32_t compiledPairs(std::int32_t pairs);

// True when `built` draws exactly what `wanted` draws: the same program in
// every respect but at least as many tap pairs on each axis, since pairs
// beyond a footprint weigh nothing.
bool covers(const ProgramVariant& built, const ProgramVariant& wanted);
// Of the `built` variants that cover `wanted`, the one reading the fewest
// texels per pixel; none when no variant covers it.
std::optional<ProgramVariant> cheapestCovering(const ProgramVariant& wanted, std::span<const ProgramVariant> built);

// The variants for a tile quad, a scale-scratch job and a surround job.
ProgramVariant tileVariant(const QuadUniforms& uniforms);
ProgramVariant prescaleVariant(const QuadUniforms& uniforms);
ProgramVariant surroundVariant(const QuadUniforms& uniforms);

std::ostream& operator<<(std::ostream& out, const ProgramVariant& variant);

}  // namespace zoriva
