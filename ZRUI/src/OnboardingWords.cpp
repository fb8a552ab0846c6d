/*
 * Gives each onboarding step its heading; an unlisted enum value falls back to the permission
 * step's heading.
 */
#include "zoriva/ui/OnboardingWords.hpp"

namespace zoriva::OnboardingWords {

std::string_view heading(OnboardingStep step) {
    switch (step) {
        case OnboardingStep::permission: return "Screen Recording";
        case OnboardingStep::desk: return "Your desk";
        case OnboardingStep::route: return "Into the meeting";
        case OnboardingStep::selfTest: return "Self test";
    }
    return "Screen Recording";
}

}  // namespace zoriva::OnboardingWords
