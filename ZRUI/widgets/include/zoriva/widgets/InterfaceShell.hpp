// The interface the application gives one StageModel: the tray item with its
// popover where the desktop has a tray, the main window, and onboarding.
// Main thread only; `model` and `settings` must outlive the shell.
#pragma once

#include <memory>
#include <vector>

#include "zoriva/foundation/SettingsStore.hpp"
#include "zoriva/foundation/UserIntent.hpp"
#include "zoriva/ui/KeymapEntry.hpp"
#include "zoriva/ui/StageModel.hpp"
#include "zoriva/widgets/AirPanel.hpp"
#include "zoriva/widgets/KeymapView.hpp"
#include "zoriva/widgets/MainWindowController.hpp"
#include "zoriva/widgets/OnboardingController.hpp"
#include "zoriva/widgets/StagePreview.hpp"
#include "zoriva/widgets/TrayItem.hpp"

namespace zoriva {

class InterfaceShell {
public:
    // `now` reads the clock of StageModel::liveSince (the media clock).
    InterfaceShell(StageModel& model, SettingsStore& settings, AirPanel::Clock now);
    ~InterfaceShell();
    InterfaceShell(const InterfaceShell&) = delete;
    InterfaceShell& operator=(const InterfaceShell&) = delete;

    // Call once the engine has started: shows the tray item, or the main
    // window where there is no tray (logged once), then onboarding when due.
    void start();
    // The intents the engine leaves to the interface: answers whether it took `intent`.
    bool handle(const UserIntent& intent);
    // Shows the main window and raises it (a second launch, "Open Zoriva").
    void bringForward();

    void setKeymap(const std::vector<KeymapEntry>& entries);
    // How the key list records new keys for a hotkey.
    void setKeyRecorder(KeyRecorder recorder);
    // How the previews read the Stage's surfaces (GPU surfaces need the
    // renderer); the popover's too when the tray item comes later, in start.
    void setPreviewReader(const StagePreview::PixelReader& reader);

    MainWindowController& mainWindow() { return m_mainWindow; }
    OnboardingController& onboarding() { return m_onboarding; }
    // Null where the desktop has no tray.
    TrayItem* trayItem() { return m_tray.get(); }

private:
    StageModel& m_model;
    AirPanel::Clock m_now;
    MainWindowController m_mainWindow;
    OnboardingController m_onboarding;
    std::unique_ptr<TrayItem> m_tray;
    StagePreview::PixelReader m_previewReader;
};

}  // namespace zoriva
