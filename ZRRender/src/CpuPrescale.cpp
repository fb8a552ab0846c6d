#include "zoriva/render/CpuPrescale.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <system_error>
#include <thread>

#include "zoriva/render/AxisMapping.hpp"
#include "zoriva/render/Draw.hpp"
#include "zoriva/render/ScratchTarget.hpp"

namespace zoriva {

namespace {

constexpr std::size_t channels = 4;
constexpr std::size_t minRowsPerThread = 32;

// One texel's four channels as one vector, on any processor the compiler targets.
using Texel = float __attribute__((vector_size(4 * sizeof(float))));

struct Tap {
    std::int64_t texel = 0;
    float weight = 0;
};

// Each scratch pixel's texels on one axis, with their weights. The program
// fetches texel pairs with bilinear reads clamped to the readable texels;
// clamping each texel instead gives the same sum.
struct AxisTaps {
    std::vector<std::size_t> begin{};  // pixel i's taps are [begin[i], begin[i + 1])
    std::vector<Tap> taps{};
    std::int64_t lowest = 0;
    std::int64_t highest = 0;
};

// One axis of the job's uniforms: scratch pixels [start, start + length),
// `toCanvas` added to a scratch position gives the canvas position.
struct AxisUniforms {
    float length = 0;
    float start = 0;
    float toCanvas = 0;
    float tileOrigin = 0;
    float origin = 0;
    float scale = 0;
    float footprint = 0;
    bool aligned = false;
    float firstTexel = 0;
    float endTexel = 0;
    std::int32_t pairs = 0;
};

bool describesFilter(const AxisUniforms& a) {
    const auto finite = [](float v) { return std::isfinite(v); };
    return finite(a.length) && a.length >= 1 && a.length <= float(ScratchTarget::maxSide) && a.pairs >= 1 &&
           a.pairs <= AxisMapping::maxPairs && finite(a.start) && finite(a.toCanvas) &&
           finite(a.tileOrigin) && finite(a.origin) && finite(a.scale) && finite(a.footprint) &&
           a.footprint > 0 && finite(a.firstTexel) && finite(a.endTexel);
}

// The same arithmetic, in single precision, as axisOf and axisTap of the programs.
AxisTaps axisTaps(const AxisUniforms& a, std::int64_t size) {
    AxisTaps result;
    const auto last = static_cast<float>(size - 1);
    result.lowest = static_cast<std::int64_t>(std::clamp(a.firstTexel, 0.0f, last));
    result.highest = static_cast<std::int64_t>(std::clamp(a.endTexel - 1, float(result.lowest), last));
    const auto count = static_cast<std::int64_t>(a.length);
    result.begin.reserve(static_cast<std::size_t>(count) + 1);
    for (std::int64_t i = 0; i < count; ++i) {
        result.begin.push_back(result.taps.size());
        const float p = a.start + static_cast<float>(i) + 0.5f + a.toCanvas;
        const float c = a.origin + (p - a.tileOrigin) * a.scale;
        float lo = c - a.footprint * 0.5f;
        if (a.aligned) lo = std::floor(lo + 0.5f);
        const float hi = lo + a.footprint;
        const float first = std::floor(lo);
        for (std::int32_t k = 0; k < 2 * a.pairs; ++k) {
            const float t = first + static_cast<float>(k);
            const float covered = std::clamp(std::min(t + 1, hi) - std::max(t, lo), 0.0f, 1.0f);
            if (covered <= 0) continue;
            const auto texel = static_cast<std::int64_t>(std::clamp(t, float(result.lowest), float(result.highest)));
            result.taps.push_back({texel, covered / a.footprint});
        }
    }
    result.begin.push_back(result.taps.size());
    return result;
}

// Axis 0 is x, axis 1 is y.
AxisUniforms axisUniforms(const QuadUniforms& job, std::size_t axis) {
    const std::int32_t aligned = axis == 0 ? draw::flagAlignedX : draw::flagAlignedY;
    return {.length = job.quad[2 + axis], .start = job.quad[axis], .toCanvas = job.offset[axis],
            .tileOrigin = job.offset[2 + axis], .origin = job.srcA[axis], .scale = job.srcA[2 + axis],
            .footprint = job.srcB[2 + axis], .aligned = (job.taps[2] & aligned) != 0,
            .firstTexel = job.srcD[axis], .endTexel = job.srcD[2 + axis], .pairs = job.taps[axis]};
}

std::uint8_t level(float value) { return static_cast<std::uint8_t>(std::min(value + 0.5f, 255.0f)); }

// Machines with AVX2 get builds of their own of the hottest loops. Not under
// ThreadSanitizer: the dynamic loader runs the clones' resolver, which TSan
// instruments, before the TSan runtime has started.
#if defined(__SANITIZE_THREAD__)
#define ZORIVA_HOT_LOOP
#else
#define ZORIVA_HOT_LOOP __attribute__((target_clones("avx2", "default")))
#endif

// Sums the source rows of one scratch row into `row`, columns lowest...highest.
// Most of the time goes here.
ZORIVA_HOT_LOOP void sumRows(const Surface::Pixels& pixels, const AxisTaps& ys, std::size_t y, const AxisTaps& xs,
                             std::vector<float>& row) {
    std::fill(row.begin(), row.end(), 0.0f);
    float* __restrict out = row.data();
    const std::size_t n = row.size();
    for (std::size_t k = ys.begin[y]; k < ys.begin[y + 1]; ++k) {
        const Tap tap = ys.taps[k];
        const std::uint8_t* __restrict in = pixels.bytes.data() + std::size_t(tap.texel) * pixels.bytesPerRow +
                                            std::size_t(xs.lowest) * channels;
        for (std::size_t i = 0; i < n; ++i) out[i] += tap.weight * static_cast<float>(in[i]);
    }
}

// Scratch rows [first, end), four bytes per pixel from `out` on.
void resampleRows(const Surface::Pixels& pixels, const AxisTaps& xs, const AxisTaps& ys, std::size_t first,
                  std::size_t end, std::uint8_t* out) {
    std::vector<float> row(std::size_t(xs.highest - xs.lowest + 1) * channels);
    const std::size_t columns = xs.begin.size() - 1;
    for (std::size_t j = first; j < end; ++j) {
        sumRows(pixels, ys, j, xs, row);
        for (std::size_t i = 0; i < columns; ++i) {
            Texel sum{};
            for (std::size_t k = xs.begin[i]; k < xs.begin[i + 1]; ++k) {
                Texel texel;
                std::memcpy(&texel, row.data() + std::size_t(xs.taps[k].texel - xs.lowest) * channels, sizeof texel);
                sum += xs.taps[k].weight * texel;
            }
            *out++ = level(sum[0]);
            *out++ = level(sum[1]);
            *out++ = level(sum[2]);
            *out++ = 255;
        }
    }
}

}  // namespace

bool worthPrescalingOnCpu(const QuadUniforms& tile) {
    return (tile.taps[2] & draw::flagUnity) == 0 && tile.taps[0] >= 2 && tile.taps[1] >= 2;
}

bool prescaleOnCpu(const Surface::Pixels& pixels, std::int64_t width, std::int64_t height,
                   const QuadUniforms& job, std::vector<std::uint8_t>& bgra) {
    const AxisUniforms x = axisUniforms(job, 0), y = axisUniforms(job, 1);
    if (!pixels.holdWholeImage(width, height) || !describesFilter(x) || !describesFilter(y)) return false;
    const AxisTaps xs = axisTaps(x, width), ys = axisTaps(y, height);
    const std::size_t columns = xs.begin.size() - 1, rows = ys.begin.size() - 1;
    bgra.resize(columns * rows * channels);
    // Two threads, like the software renderer's own; one when no thread can be had.
    const std::size_t half = rows / 2;
    std::thread lower;
    if (half >= minRowsPerThread) {
        try {
            lower = std::thread(resampleRows, std::cref(pixels), std::cref(xs), std::cref(ys), half, rows,
                                bgra.data() + half * columns * channels);
        } catch (const std::system_error&) {
        }
    }
    resampleRows(pixels, xs, ys, 0, lower.joinable() ? half : rows, bgra.data());
    if (lower.joinable()) lower.join();
    return true;
}

}  // namespace zoriva
