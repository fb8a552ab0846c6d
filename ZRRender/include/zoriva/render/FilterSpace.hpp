// Where a reduction averages its texels: in the stored sRGB values (`gamma`),
// in linear light (`linear`), or in whichever keeps thin strokes on the page
// around them (`adaptive`). The raw values are what the shaders read.
#pragma once

#include <cstdint>
#include <ostream>

namespace zoriva {

enum class FilterSpace : std::uint8_t { gamma = 0, linear = 1, adaptive = 2 };

std::ostream& operator<<(std::ostream& out, FilterSpace space);

}  // namespace zoriva
