// Onboarding's own words, page by page; the permission page's are in
// PermissionWords and the checks' in SelfTest.
#pragma once

#include <string_view>

#include "zoriva/ui/OnboardingStep.hpp"

namespace zoriva::OnboardingWords {

inline constexpr std::string_view windowTitle = "Welcome to Zoriva";

// The page's heading: "Screen Recording", "Your desk", "Into the meeting", "Self test".
std::string_view heading(OnboardingStep step);

inline constexpr std::string_view deskExplanation =
    "Every display where it sits, numbered and coloured. A display keeps its number and colour everywhere in Zoriva.";
inline constexpr std::string_view deskInstruction =
    "Click a display to spotlight it. Alt-click to leave one out.";

inline constexpr std::string_view meetingAppTitle = "Meeting app";
inline constexpr std::string_view routeAdvice =
    "The virtual display is the sharpest. If your app cannot see it, switch on the Stage window and share that window instead.";
inline constexpr std::string_view routeExplanation =
    "Your meeting app sees Zoriva as one more screen. Share that screen and you are sharing all of these.";

inline constexpr std::string_view selfTestIntro = "Live checks, read from what Zoriva is doing right now.";
inline constexpr std::string_view finish = "Looks right, finish";
inline constexpr std::string_view somethingWrong = "Something is wrong";
inline constexpr std::string_view goBackHelp = "Go back to the step that needs attention";

inline constexpr std::string_view back = "Back";
inline constexpr std::string_view next = "Continue";

}  // namespace zoriva::OnboardingWords
