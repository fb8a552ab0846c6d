// The exact area filter in double precision on the CPU, the independent
// expectation for the compositor's reductions: each destination pixel is the
// mean of the source texels under it, each weighted by how much of it the
// pixel covers.
#pragma once

#include "ImageFixture.hpp"

namespace zoriva::testing {

enum class AverageIn { encoded, linearLight };

// `source` reduced to width x height; the whole source maps onto the whole
// destination. Alpha is set opaque.
Image areaReduce(const Image& source, std::int64_t width, std::int64_t height, AverageIn space);

double srgbDecode(double encoded);
double srgbEncode(double linear);

}  // namespace zoriva::testing
