#include <gtest/gtest.h>

#include <cstddef>

#include "zoriva/render/QuadUniforms.hpp"

namespace zoriva {
namespace {

// The shader declares the block as sixteen vec4 and one ivec4 under std140,
// so every field must sit at the next multiple of 16 bytes.
TEST(QuadUniforms, FieldsSitWhereTheShaderBlockReadsThem) {
    const std::size_t offsets[] = {
        offsetof(QuadUniforms, quad),      offsetof(QuadUniforms, shape),
        offsetof(QuadUniforms, canvas),    offsetof(QuadUniforms, color),
        offsetof(QuadUniforms, color2),    offsetof(QuadUniforms, frameColor),
        offsetof(QuadUniforms, hairColor), offsetof(QuadUniforms, misc),
        offsetof(QuadUniforms, misc2),     offsetof(QuadUniforms, srcA),
        offsetof(QuadUniforms, srcB),      offsetof(QuadUniforms, srcC),
        offsetof(QuadUniforms, srcD),      offsetof(QuadUniforms, offset),
        offsetof(QuadUniforms, mapA),      offsetof(QuadUniforms, mapB),
        offsetof(QuadUniforms, taps)};
    for (std::size_t i = 0; i < std::size(offsets); ++i) EXPECT_EQ(offsets[i], 16 * i) << "field " << i;
}

}  // namespace
}  // namespace zoriva
