/*
 * Tests OnboardingFlags against an in-memory settings store. Completion is stored under
 * app.zoriva.onboarding.completed, and showAtLaunch shows onboarding on first launch and whenever
 * permission is not granted.
 */
#include <gtest/gtest.h>

#include "zoriva/foundation/MemorySettingsStore.hpp"
#include "zoriva/ui/OnboardingFlags.hpp"

namespace zoriva {
namespace {

TEST(OnboardingFlags, FinishingIsRememberedUnderItsOwnKey) {
    MemorySettingsStore settings;
    EXPECT_FALSE(OnboardingFlags::hasCompleted(settings));
    OnboardingFlags::markCompleted(settings);
    EXPECT_TRUE(OnboardingFlags::hasCompleted(settings));
    EXPECT_EQ(settings.boolean("app.zoriva.onboarding.completed"), true);
    EXPECT_EQ(settings.boolean("hasCompletedOnboarding"), std::nullopt);
}

TEST(OnboardingFlags, ShownOnFirstLaunchAndWheneverPermissionIsMissing) {
    MemorySettingsStore settings;
    EXPECT_TRUE(OnboardingFlags::showAtLaunch(settings, PermissionState::granted));
    // The first call records itself under hasCompletedOnboarding, a key separate from completion,
    // so the second granted launch is not shown.
    EXPECT_EQ(settings.boolean("hasCompletedOnboarding"), true);
    EXPECT_FALSE(OnboardingFlags::showAtLaunch(settings, PermissionState::granted));

    OnboardingFlags::markCompleted(settings);
    EXPECT_TRUE(OnboardingFlags::showAtLaunch(settings, PermissionState::denied));
    EXPECT_TRUE(OnboardingFlags::showAtLaunch(settings, PermissionState::unknown));
    EXPECT_FALSE(OnboardingFlags::showAtLaunch(settings, PermissionState::granted));
}

// A key holds one typed value: writing a boolean replaces the string, and reading the other type
// gives nullopt.
TEST(MemorySettingsStore, KeepsStringsAndBooleansApart) {
    MemorySettingsStore settings;
    settings.setString("k", "true");
    EXPECT_EQ(settings.string("k"), "true");
    EXPECT_EQ(settings.boolean("k"), std::nullopt);
    settings.setBoolean("k", false);
    EXPECT_EQ(settings.boolean("k"), false);
    EXPECT_EQ(settings.string("k"), std::nullopt);
}

}  // namespace
}  // namespace zoriva
