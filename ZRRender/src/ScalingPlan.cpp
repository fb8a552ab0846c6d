/*
 * Plans offscreen passes for the tiles of one canvas. Each add call packs a rectangle into one of
 * two scratch atlases, records a job that renders into it, and returns the uniforms the final tile
 * draw uses to read it back. Surround jobs fill a map with one cell per four canvas pixels. Scale
 * jobs, recorded for the GPU or the CPU, resample the tile's visible part at canvas resolution so
 * it can be drawn 1:1 as a unity tile. Any add returns nothing when the tile is off canvas or its
 * packer has no room.
 */
#include "zoriva/render/ScalingPlan.hpp"

#include <algorithm>
#include <cmath>

#include "zoriva/render/Draw.hpp"

namespace zoriva {

namespace {

// Caps the height of both scratch atlases.
constexpr std::int64_t maxScratchHeight = 16384;

float f(double value) { return static_cast<float>(value); }
float f(std::int64_t value) { return static_cast<float>(value); }

// Rounds up for non-negative inputs; ceilDiv(10, 4) is 3.
std::int64_t ceilDiv(std::int64_t value, std::int64_t by) { return (value + by - 1) / by; }

// The part of `rect` on a canvas of `canvas`, none when they do not overlap.
std::optional<Rect> visible(const Rect& rect, PixelSize canvas) {
    return rect.intersection(
        Rect{0, 0, static_cast<double>(canvas.width), static_cast<double>(canvas.height)});
}

std::int64_t floorInt(double value) { return static_cast<std::int64_t>(std::floor(value)); }
std::int64_t ceilInt(double value) { return static_cast<std::int64_t>(std::ceil(value)); }

}  // namespace

// The surround atlas has one column per four canvas pixels plus 3 spare; the scale atlas is the
// canvas width plus 2 for the border each placement adds. Both allow roughly four canvas heights
// of placements, capped at maxScratchHeight. A 1920x1080 canvas gives 483 by up to 1092 for
// surround, and 1922 by up to 4328 for scale.
ScalingPlan::ScalingPlan(PixelSize canvas)
    : canvas(canvas),
      surroundPacker{.width = ceilDiv(canvas.width, 4) + 3,
                     .maxHeight = std::min(4 * (ceilDiv(canvas.height, 4) + 3), maxScratchHeight)},
      scalePacker{.width = canvas.width + 2,
                  .maxHeight = std::min(4 * (canvas.height + 2), maxScratchHeight)} {}

std::optional<QuadUniforms> ScalingPlan::addSurround(const QuadUniforms& tile,
                                                     const SurfaceViews& views, const Rect& direct) {
    // Only the on-canvas part gets a map.
    const auto e = visible(direct, canvas);
    if (!e) return std::nullopt;
    const std::int64_t gx = floorInt(e->minX()), gy = floorInt(e->minY());
    const std::int64_t gx2 = ceilInt(e->maxX()), gy2 = ceilInt(e->maxY());
    // The visible part is snapped outward to whole pixels, counted in cells of four, plus one
    // margin cell on each side. Visible x from 10.5 to 50.2 gives gx 10 and gx2 51: 41 pixels,
    // which is 11 cells, plus 2 makes 13.
    const std::int64_t mw = ceilDiv(gx2 - gx, 4) + 2, mh = ceilDiv(gy2 - gy, 4) + 2;
    const auto at = surroundPacker.place(mw, mh);
    if (!at) return std::nullopt;
    const float X = f(at->x), Y = f(at->y);

    QuadUniforms job = tile;
    job.quad = job.shape = {X, Y, f(mw), f(mh)};
    // offset.xy takes a scratch fragment back to canvas pixels at four per cell, less the margin
    // cell. offset.zw carries direct's origin, which the surround shader subtracts in place of
    // shape.xy when mapping to source texels.
    job.offset = {f(gx) - 4 * X - 4, f(gy) - 4 * Y - 4, f(direct.x), f(direct.y)};
    job.srcC[2] = f(surroundBlock);
    // The surround shader averages a taps[3] by taps[3] grid, here 4 by 4. The taps are spaced
    // srcC[3] destination pixels apart, converted to source texels with a 2-texel minimum.
    job.srcC[3] = 2;
    job.taps[3] = 4;
    surroundJobs.push_back({views, job});

    QuadUniforms drawn = tile;
    // mapA maps a canvas pixel to its cell coordinate, so pixel gx lands at X+1, just past the
    // margin cell. mapB clamps lookups to the centres of this placement's outer cells, keeping the
    // filter off neighbouring placements.
    drawn.mapA = {X + 1 - f(gx) / 4, Y + 1 - f(gy) / 4, 0.25f, 0.25f};
    drawn.mapB = {X + 0.5f, Y + 0.5f, X + f(mw) - 0.5f, Y + f(mh) - 0.5f};
    return drawn;
}

std::optional<QuadUniforms> ScalingPlan::addScaled(const QuadUniforms& tile, const SurfaceViews& views,
                                                   const Rect& direct, float sharpening) {
    // The GPU and CPU paths share the same placement and drawn uniforms; only the job list
    // differs.
    const auto placed = placeScaled(tile, direct, sharpening);
    if (!placed) return std::nullopt;
    scaleJobs.push_back({views, placed->job});
    return placed->drawn;
}

std::optional<QuadUniforms> ScalingPlan::addScaledOnCpu(const QuadUniforms& tile,
                                                        std::shared_ptr<const Surface> surface,
                                                        const Rect& direct, float sharpening) {
    const auto placed = placeScaled(tile, direct, sharpening);
    if (!placed) return std::nullopt;
    // The job holds the surface through the shared pointer it is given.
    cpuScaleJobs.push_back({std::move(surface), placed->job});
    return placed->drawn;
}

// The tile's visible part grown by a pixel, packed into the scale scratch: the
// job resamples into it, the drawn uniforms read it 1:1.
std::optional<ScalingPlan::Placed> ScalingPlan::placeScaled(const QuadUniforms& tile, const Rect& direct,
                                                            float sharpening) {
    const auto visiblePart = visible(direct, canvas);
    if (!visiblePart) return std::nullopt;
    // l and t start one pixel before the floored start, and w and h reach one pixel past the
    // ceiled end. Reads one pixel beyond the visible part, like the sharpened unity draw's
    // neighbour reads, then find resampled content. Visible x from 10.5 to 50.2 gives l 9 and w 52
    // - 9 = 43.
    const std::int64_t l = floorInt(visiblePart->minX()) - 1, t = floorInt(visiblePart->minY()) - 1;
    const std::int64_t w = ceilInt(visiblePart->maxX()) + 1 - l;
    const std::int64_t h = ceilInt(visiblePart->maxY()) + 1 - t;
    const auto at = scalePacker.place(w, h);
    if (!at) return std::nullopt;
    const float X = f(at->x), Y = f(at->y);

    QuadUniforms job = tile;
    job.quad = job.shape = {X, Y, f(w), f(h)};
    // offset.xy maps scratch pixel X back to canvas pixel l; offset.zw keeps direct's origin for
    // the source mapping.
    job.offset = {f(l) - X, f(t) - Y, f(direct.x), f(direct.y)};
    // The resampling job itself is never sharpened; the sharpening amount moves to the drawn pass
    // through its srcC[0].
    job.srcC[0] = 0;

    QuadUniforms drawn = tile;
    // At unit scale, srcA.xy is where direct's origin lands in the scratch: X plus the origin's
    // distance from l.
    drawn.srcA = {f(direct.x) - (f(l) - X), f(direct.y) - (f(t) - Y), 1, 1};
    drawn.srcB = {1, 1, 1, 1};
    drawn.srcC = {sharpening, 0, 0, 0};
    // srcD bounds unity reads to this placement, border included.
    drawn.srcD = {X, Y, X + f(w), Y + f(h)};
    // The unity flag makes tileVariant choose the unity program, with one pair per axis.
    drawn.taps = {1, 1, draw::flagUnity, 0};
    return Placed{job, drawn};
}

std::ostream& operator<<(std::ostream& out, const ScalingPlan& plan) {
    return out << "ScalingPlan(" << plan.canvas << ", " << plan.surroundJobs.size()
               << " surround jobs in " << plan.surroundPacker << ", " << plan.scaleJobs.size()
               << " scale jobs and " << plan.cpuScaleJobs.size() << " on the CPU in " << plan.scalePacker << ")";
}

}  // namespace zoriva
