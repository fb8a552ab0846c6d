// The air buttons: the main one for the current air state and, where there
// is a way straight back to the slate, a second one.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "zoriva/foundation/AirState.hpp"
#include "zoriva/foundation/UserIntent.hpp"

namespace zoriva {

struct AirAction {
    std::string title{};
    UserIntent intent{};
    bool requiresHold = false;  // fires only through HoldToConfirm
    bool goesOnAir = false;     // puts the desk in front of viewers

    static AirAction primary(AirState air);
    static std::optional<AirAction> escape(AirState air);

    // The button's help: its title, plus ". Hold for half a second" when it requires the hold.
    std::string help() const;

    bool operator==(const AirAction&) const = default;
};

std::ostream& operator<<(std::ostream& out, const AirAction& action);

}  // namespace zoriva
