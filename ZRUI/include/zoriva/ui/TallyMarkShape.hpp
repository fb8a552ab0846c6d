// The shape that carries a display's status where colour alone would not:
// solid when viewers see it large, segmented as context, hatched when blanked.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "zoriva/foundation/RawValue.hpp"
#include "zoriva/ui/DisplayStatus.hpp"

namespace zoriva {

enum class TallyMarkShape : std::uint8_t { solid, segmented, hatched, hollow };

template <>
struct RawValues<TallyMarkShape> {
    static constexpr std::array<std::string_view, 4> texts{"solid", "segmented", "hatched", "hollow"};
};

TallyMarkShape tallyMarkShape(DisplayStatus status);

}  // namespace zoriva
