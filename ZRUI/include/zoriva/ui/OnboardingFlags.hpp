// The two flags that decide whether onboarding shows: finished by the
// presenter, and shown at least once.
#pragma once

#include <string_view>

#include "zoriva/foundation/PermissionState.hpp"
#include "zoriva/foundation/SettingsStore.hpp"

namespace zoriva::OnboardingFlags {

// Set when the presenter finishes onboarding.
inline constexpr std::string_view completedKey = "app.zoriva.onboarding.completed";
// Set whenever onboarding is shown at launch.
inline constexpr std::string_view shownAtLaunchKey = "hasCompletedOnboarding";

bool hasCompleted(const SettingsStore& settings);
void markCompleted(SettingsStore& settings);

// Whether to show onboarding at launch: on the first launch, and whenever
// screen recording is not granted, finished before or not. Showing it
// records the first launch as done.
bool showAtLaunch(SettingsStore& settings, PermissionState permission);

}  // namespace zoriva::OnboardingFlags
