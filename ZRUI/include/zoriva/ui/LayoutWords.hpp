// The names of the layouts and what each does, for menus and switchers.
#pragma once

#include <string_view>

#include "zoriva/foundation/LayoutKind.hpp"

namespace zoriva {

// "Desk", "Spotlight", "Split", "Inset", "Solo".
std::string_view title(LayoutKind layout);
std::string_view summary(LayoutKind layout);

}  // namespace zoriva
