// Advice the Stage offers the presenter.
#pragma once

#include <ostream>
#include <variant>

#include "zoriva/foundation/DisplayID.hpp"

namespace zoriva {

namespace suggestion {
// The spotlight keeps bouncing between two displays, `a` first in desk order.
struct SplitBounce {
    DisplayID a{};
    DisplayID b{};
    bool operator==(const SplitBounce&) const = default;
};
struct EnableLens { bool operator==(const EnableLens&) const = default; };
struct UseSpotlight { bool operator==(const UseSpotlight&) const = default; };
}  // namespace suggestion

using StageSuggestion =
    std::variant<suggestion::SplitBounce, suggestion::EnableLens, suggestion::UseSpotlight>;

// In the cases' namespace, where argument-dependent lookup finds it.
namespace suggestion {
std::ostream& operator<<(std::ostream& out, const StageSuggestion& suggestion);
}  // namespace suggestion

}  // namespace zoriva
