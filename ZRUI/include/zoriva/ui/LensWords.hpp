// The names of the Lens settings and what each does.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "zoriva/foundation/LensSetting.hpp"

namespace zoriva {

namespace lens {
// The zoom factors offered in menus, the same steps as the core's Lens zoom.
inline constexpr std::array<double, 3> zoomSteps{1.5, 2, 3};
}  // namespace lens

// "Off", "Auto", "Window", or a zoom's factor to tenths without a trailing
// ".0" and with the multiplication sign: "2×", "1.5×".
std::string title(const LensSetting& lens);
std::string_view summary(const LensSetting& lens);

}  // namespace zoriva
