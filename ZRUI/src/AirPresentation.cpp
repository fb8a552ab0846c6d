/*
 * Turns the air state into what the status area shows: a capital word, a sentence for speech, a
 * lamp style and two flags. Live and hold set both flags true, while slate and panic set both
 * false.
 */
#include "zoriva/ui/AirPresentation.hpp"

#include <array>

namespace zoriva {

AirPresentation AirPresentation::resolve(AirState air) {
    switch (air) {
        case AirState::slate:
            return {"READY", "Ready. Viewers see the slate.", Lamp::standby, false, false};
        case AirState::live:
            return {"LIVE", "Live", Lamp::lit, true, true};
        case AirState::hold:
            return {"HOLD", "Hold. Viewers see a frozen picture.", Lamp::frozen, true, true};
        case AirState::panic:
            return {"PANIC", "Panic. Everything is blanked.", Lamp::blanked, false, false};
    }
    // Default-built presentation for an air value outside the four cases.
    return {};
}

std::ostream& operator<<(std::ostream& out, AirPresentation::Lamp lamp) {
    // Names are looked up by the lamp's numeric value, so this list has to follow the order of
    // Lamp's enumerators.
    constexpr std::array<std::string_view, 4> names{"lit", "frozen", "standby", "blanked"};
    return out << names[static_cast<std::size_t>(lamp)];
}

std::ostream& operator<<(std::ostream& out, const AirPresentation& presentation) {
    return out << "AirPresentation(\"" << presentation.word << "\", \"" << presentation.spoken
               << "\", " << presentation.lamp << (presentation.isOnAir ? ", on air" : "")
               << (presentation.showsTimer ? ", timer" : "") << ")";
}

}  // namespace zoriva
