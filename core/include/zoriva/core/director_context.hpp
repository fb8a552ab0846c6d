// What the Stage tells the director on every call that needs its state.
#pragma once

#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "zoriva/core/api.hpp"

namespace zoriva::core::director {

// The ids are views of the Stage's own strings, valid for the call they are
// passed to; the director copies what it keeps.
struct DirectorContext {
    std::optional<std::string_view> spotlight;
    // Shared and not blank, in desk order.
    std::vector<std::string_view> eligible;
    double now = 0;  // the Stage's clock, seconds (0 while it has none)
    Follow follow = Follow::Actions;
    bool live = false;    // the air state is Live
    bool locked = false;  // the spotlight is locked against the director
    bool mouse_down = false;

    bool operator==(const DirectorContext&) const = default;
};

std::ostream& operator<<(std::ostream& out, const DirectorContext& context);

}  // namespace zoriva::core::director
