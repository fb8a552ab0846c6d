/*
 * Reads and writes onboarding flags in the settings store, treating a missing stored value as
 * false.
 */
#include "zoriva/ui/OnboardingFlags.hpp"

namespace zoriva::OnboardingFlags {

bool hasCompleted(const SettingsStore& settings) {
    return settings.boolean(completedKey).value_or(false);
}

void markCompleted(SettingsStore& settings) { settings.setBoolean(completedKey, true); }

// Shows onboarding on the first launch and at every later launch until permission is granted,
// recording each showing in settings.
bool showAtLaunch(SettingsStore& settings, PermissionState permission) {
    const bool shownBefore = settings.boolean(shownAtLaunchKey).value_or(false);
    if (shownBefore && permission == PermissionState::granted) return false;
    settings.setBoolean(shownAtLaunchKey, true);
    return true;
}

}  // namespace zoriva::OnboardingFlags
