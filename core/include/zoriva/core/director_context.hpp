// What the Stage tells the director on every call that needs its state.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "zoriva/core/api.hpp"

namespace zoriva::core::director {

struct DirectorContext {
    std::optional<std::string> spotlight;
    // Shared and not blank, in desk order.
    std::vector<std::string> eligible;
    double now = 0;  // the Stage's clock, seconds (0 while it has none)
    Follow follow = Follow::Actions;
    bool live = false;    // the air state is Live
    bool locked = false;  // the spotlight is locked against the director
    bool mouse_down = false;

    bool operator==(const DirectorContext&) const = default;
};

std::ostream& operator<<(std::ostream& out, const DirectorContext& context);

}  // namespace zoriva::core::director
