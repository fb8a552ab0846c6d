// The CPU's half of the prescale pass: its channels in order, and refusals of what it cannot read or compute.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "zoriva/render/CpuPrescale.hpp"
#include "zoriva/render/Draw.hpp"

namespace zoriva {
namespace {

// A 4:1 reduction of a 16 x 8 surface into a 4 x 2 scratch rectangle.
QuadUniforms fourToOne() {
    QuadUniforms job;
    job.quad = job.shape = {0, 0, 4, 2};
    job.offset = {0, 0, 0, 0};
    job.srcA = {0, 0, 4, 4};
    job.srcB = {16, 8, 4, 4};
    job.srcD = {0, 0, 16, 8};
    job.taps = {3, 3, draw::flagAlignedX | draw::flagAlignedY, 0};
    return job;
}

TEST(CpuPrescale, AveragesEachFootprintAndRefusesWhatItCannotRead) {
    // Each channel its own level, so that the channels come out in the order they went in.
    const auto channels = [](int level) { return std::array<int, 4>{level, level / 2, 255 - level, 255}; };
    std::vector<std::uint8_t> bytes(16 * 8 * 4);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(channels(i / 4 % 16 < 8 ? 40 : 200)[i % 4]);
    const Surface::Pixels pixels{.bytes = bytes, .bytesPerRow = 16 * 4};
    std::vector<std::uint8_t> bgra;
    ASSERT_TRUE(prescaleOnCpu(pixels, 16, 8, fourToOne(), bgra));
    ASSERT_EQ(bgra.size(), 4u * 2 * 4);
    for (std::size_t i = 0; i < 8; ++i) {
        const auto expected = channels(i % 4 < 2 ? 40 : 200);
        for (std::size_t c = 0; c < 4; ++c) EXPECT_EQ(bgra[i * 4 + c], expected[c]) << "pixel " << i << " channel " << c;
    }

    const struct {
        const char* what;
        Surface::Pixels pixels;
        void (*spoil)(QuadUniforms&);
    } refused[] = {
        {"a row short", {.bytes = std::span(bytes).first(bytes.size() - 4), .bytesPerRow = 16 * 4}, [](QuadUniforms&) {}},
        {"rows narrower than the surface", {.bytes = bytes, .bytesPerRow = 15 * 4}, [](QuadUniforms&) {}},
        {"no tap pairs", pixels, [](QuadUniforms& u) { u.taps[0] = 0; }},
        {"more pairs than the programs have", pixels, [](QuadUniforms& u) { u.taps[1] = 17; }},
        {"a footprint that is not a number", pixels, [](QuadUniforms& u) { u.srcB[2] = std::numeric_limits<float>::quiet_NaN(); }},
        {"an empty rectangle", pixels, [](QuadUniforms& u) { u.quad[3] = 0; }},
        {"an endless rectangle", pixels, [](QuadUniforms& u) { u.quad[2] = std::numeric_limits<float>::infinity(); }},
    };
    for (const auto& c : refused) {
        QuadUniforms job = fourToOne();
        c.spoil(job);
        std::vector<std::uint8_t> untouched{1, 2, 3};
        EXPECT_FALSE(prescaleOnCpu(c.pixels, 16, 8, job, untouched)) << c.what;
        EXPECT_EQ(untouched, (std::vector<std::uint8_t>{1, 2, 3})) << c.what;
    }
}

// Texels past the readable ones are never read, however far the uniforms
// point: the reads clamp to the surface.
TEST(CpuPrescale, ReadsOnlyTheSurfaceWhereverTheUniformsPoint) {
    std::vector<std::uint8_t> bytes(16 * 8 * 4, 90);
    const Surface::Pixels pixels{.bytes = bytes, .bytesPerRow = 16 * 4};
    for (const float origin : {-1e6f, 1e6f}) {
        QuadUniforms job = fourToOne();
        job.srcA[0] = job.srcA[1] = origin;
        job.srcD = {-50, -50, 1e9f, 1e9f};
        std::vector<std::uint8_t> bgra;
        ASSERT_TRUE(prescaleOnCpu(pixels, 16, 8, job, bgra)) << origin;
        for (std::size_t i = 0; i < bgra.size(); i += 4) EXPECT_EQ(bgra[i], 90) << origin;
    }
}

}  // namespace
}  // namespace zoriva
