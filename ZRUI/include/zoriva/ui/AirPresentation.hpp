// How the air state reads: one word, a sentence for assistive technology, the lamp.
#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>

#include "zoriva/foundation/AirState.hpp"

namespace zoriva {

struct AirPresentation {
    enum class Lamp : std::uint8_t { lit, frozen, standby, blanked };

    std::string_view word{};
    std::string_view spoken{};
    Lamp lamp = Lamp::standby;
    bool isOnAir = false;     // viewers see a picture of the desk
    bool showsTimer = false;  // the on-air timer runs

    static AirPresentation resolve(AirState air);

    bool operator==(const AirPresentation&) const = default;
};

std::ostream& operator<<(std::ostream& out, AirPresentation::Lamp lamp);
std::ostream& operator<<(std::ostream& out, const AirPresentation& presentation);

}  // namespace zoriva
