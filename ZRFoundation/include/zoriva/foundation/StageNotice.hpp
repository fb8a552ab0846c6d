// Something outside the picture that the presenter should know, shown for as
// long as it holds.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "zoriva/foundation/RawValue.hpp"

namespace zoriva {

enum class StageNotice : std::uint8_t {
    saveFailed,        // the state could not be written; Zoriva keeps trying
    neverShareUnsure,  // saved never-share marks were damaged; displays join unshared
};

template <>
struct RawValues<StageNotice> {
    static constexpr std::array<std::string_view, 2> texts{"saveFailed", "neverShareUnsure"};
};

}  // namespace zoriva
