/*
 * Maps each air state to the single primary button the presenter can press, and, for hold and
 * panic only, a second button that returns to the slate. Each action carries a title, the intent
 * it sends and two flags that the stream operator prints as "requires hold" and "goes on air".
 */
#include "zoriva/ui/AirAction.hpp"

namespace zoriva {

AirAction AirAction::primary(AirState air) {
    switch (air) {
        case AirState::slate: return {"Go live", intent::GoLive{}, true, true};
        case AirState::live: return {"Back to slate", intent::GoToSlate{}, false, false};
        case AirState::hold: return {"Resume", intent::SetHold{false}, false, false};
        case AirState::panic: return {"Hold to restore", intent::RestoreFromPanic{}, true, false};
    }
    // Reached only for an air value outside the four listed cases; it falls back to the same
    // action as live.
    return {"Back to slate", intent::GoToSlate{}, false, false};
}

// Slate and live have no escape because their primary action already leads to or from the slate.
std::optional<AirAction> AirAction::escape(AirState air) {
    if (air == AirState::hold || air == AirState::panic) {
        return AirAction{"Slate", intent::GoToSlate{}, false, false};
    }
    return std::nullopt;
}

std::string AirAction::help() const {
    // For a title T that requires hold, the help reads "T. Hold for half a second"; otherwise it
    // is just T.
    return requiresHold ? title + ". Hold for half a second" : title;
}

std::ostream& operator<<(std::ostream& out, const AirAction& action) {
    return out << "AirAction(\"" << action.title << "\" -> " << action.intent
               << (action.requiresHold ? ", requires hold" : "")
               << (action.goesOnAir ? ", goes on air" : "") << ")";
}

}  // namespace zoriva
