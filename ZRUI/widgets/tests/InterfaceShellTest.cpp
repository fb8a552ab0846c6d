/*
 * Tests InterfaceShell's launch and intent handling on Qt's offscreen platform. It covers the
 * main-window fallback and its single log line when there is no tray, onboarding on first launch,
 * and which intents the shell handles. Each test builds its own model and in-memory settings, and
 * gives the shell a fixed clock.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Scenes.hpp"
#include "zoriva/foundation/LogRecorder.hpp"
#include "zoriva/foundation/MemorySettingsStore.hpp"
#include "zoriva/ui/OnboardingFlags.hpp"
#include "zoriva/widgets/InterfaceShell.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;

// Qt's offscreen platform has no tray, like a plain X server.
TEST(InterfaceShell, WithoutATrayTheMainWindowShowsAtLaunchAndSaysWhyOnce) {
    // The test relies on there being no tray; on a platform that has one, it stops here.
    ASSERT_FALSE(TrayItem::isAvailable());
    StageModel model;
    testing::stage(model, AirState::slate);
    MemorySettingsStore settings;
    // Onboarding is marked finished and already shown at launch, so only the tray fallback should
    // show a window.
    OnboardingFlags::markCompleted(settings);
    settings.setBoolean(OnboardingFlags::shownAtLaunchKey, true);
    // The recorder captures the lines logged while it exists; exactly one line is expected.
    const LogRecorder log;
    InterfaceShell shell(model, settings, [] { return testing::now; });
    shell.start();
    EXPECT_EQ(shell.trayItem(), nullptr);
    EXPECT_TRUE(shell.mainWindow().isVisible());
    EXPECT_FALSE(shell.onboarding().isVisible()) << "finished before, capture works";
    EXPECT_THAT(log.lines(), ElementsAre(LogLine{"interface", LogLevel::info,
                                                 "No system tray; showing the main window instead"}));
}

TEST(InterfaceShell, OpenMainWindowBringsItForwardAndOtherIntentsAreNotTheShells) {
    StageModel model;
    MemorySettingsStore settings;
    InterfaceShell shell(model, settings, [] { return testing::now; });
    // ToggleHUD is not the shell's, and the main window stays hidden.
    EXPECT_FALSE(shell.handle(intent::ToggleHUD{}));
    EXPECT_FALSE(shell.mainWindow().isVisible());
    EXPECT_TRUE(shell.handle(intent::OpenMainWindow{}));
    EXPECT_TRUE(shell.mainWindow().isVisible());
}

TEST(InterfaceShell, OnboardingShowsOnTheFirstLaunch) {
    StageModel model;
    testing::stage(model, AirState::slate);
    MemorySettingsStore settings;
    // Fresh settings have onboarding not yet completed, so start shows it.
    InterfaceShell shell(model, settings, [] { return testing::now; });
    shell.start();
    EXPECT_TRUE(shell.onboarding().isVisible());
}

}  // namespace
}  // namespace zoriva
