// The two optional scratch passes of one frame: surround maps (how light the
// page around each pixel is, for the adaptive filter space) and prescaled
// tiles (resampled first, by the GPU or the CPU, then drawn 1:1 and sharpened
// when asked). Built fresh for every frame;
// the rectangles of all tiles share one scratch texture per pass.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "zoriva/foundation/PixelSize.hpp"
#include "zoriva/foundation/Rect.hpp"
#include "zoriva/foundation/Surface.hpp"
#include "zoriva/render/QuadUniforms.hpp"
#include "zoriva/render/ShelfPacker.hpp"
#include "zoriva/render/SurfaceViews.hpp"

namespace zoriva {

struct ScalingPlan {
    // One quad of a scratch pass; its uniforms address the scratch texture.
    struct Job {
        SurfaceViews views{};
        QuadUniforms uniforms{};
        bool operator==(const Job&) const = default;
    };
    // A quad of the scale pass that the CPU computes from the surface's pixels.
    struct CpuJob {
        std::shared_ptr<const Surface> surface{};
        QuadUniforms uniforms{};
        bool operator==(const CpuJob&) const = default;
    };

    // Canvas pixels per surround map texel, per axis.
    static constexpr double surroundBlock = 4;

    PixelSize canvas{};
    std::vector<Job> surroundJobs{};
    std::vector<Job> scaleJobs{};
    std::vector<CpuJob> cpuScaleJobs{};
    ShelfPacker surroundPacker{};
    ShelfPacker scalePacker{};

    explicit ScalingPlan(PixelSize canvas = {});

    // Adds the surround map for a tile drawn at `direct` with `tile`; returns
    // the tile's uniforms with the map lookup filled in, or none when the tile
    // is off the canvas or the packer has no room.
    std::optional<QuadUniforms> addSurround(const QuadUniforms& tile, const SurfaceViews& views,
                                            const Rect& direct);
    // Adds the resampling of a tile into the scale scratch; returns the
    // uniforms of the final draw, which reads the scratch 1:1 and sharpens,
    // or none when the tile is off the canvas or the packer has no room.
    std::optional<QuadUniforms> addScaled(const QuadUniforms& tile, const SurfaceViews& views,
                                          const Rect& direct, float sharpening);
    // The same, with the resampling computed on the CPU (see CpuPrescale).
    std::optional<QuadUniforms> addScaledOnCpu(const QuadUniforms& tile, std::shared_ptr<const Surface> surface,
                                               const Rect& direct, float sharpening);

    bool operator==(const ScalingPlan&) const = default;

private:
    struct Placed {
        QuadUniforms job{};
        QuadUniforms drawn{};
    };
    std::optional<Placed> placeScaled(const QuadUniforms& tile, const Rect& direct, float sharpening);
};

std::ostream& operator<<(std::ostream& out, const ScalingPlan& plan);

}  // namespace zoriva
