// Owns the director HUD: creates the panel on first show and keeps it for the
// application's life, places it where the presenter left it (or at the main
// screen's bottom centre), remembers where the presenter moves it, and fades
// it while the pointer stays away. StageModel::isHUDVisible mirrors the panel:
// setting it shows or hides the panel, and showing or hiding sets it.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QPoint>

#include "zoriva/foundation/Scheduler.hpp"
#include "zoriva/foundation/SettingsStore.hpp"
#include "zoriva/ui/HUDFade.hpp"
#include "zoriva/ui/HUDPositionMemory.hpp"
#include "zoriva/ui/StageModel.hpp"
#include "zoriva/widgets/HUDView.hpp"

class QObject;
class QPropertyAnimation;

namespace zoriva {

class HUDPanel;

struct HUDOptions {
    // True when the desktop asks for reduced motion: the fade then jumps.
    std::function<bool()> reducesMotion{};
    HUDView::ShortcutLookup shortcuts{};
};

class HUDController {
public:
    // How long the opacity takes to change when motion is allowed.
    static constexpr int fadeMilliseconds = 250;

    HUDController(StageModel& model, SettingsStore& settings, Scheduler& scheduler, HUDOptions options = {});
    ~HUDController();
    HUDController(const HUDController&) = delete;
    HUDController& operator=(const HUDController&) = delete;

    void show();
    void hide();
    void toggle();
    bool isVisible() const;
    // Lets the panel take the keyboard so its controls can be reached without the pointer.
    void focusForKeyboard();

    // None before the first show.
    HUDPanel* panel() const { return m_panel.get(); }
    HUDView* view() const { return m_view; }
    const HUDFade& fade() const { return m_fade; }

private:
    void create();
    void place();
    void watchScreens();
    void modelChanged(StageModel::Field field);
    void setOpacity(double opacity);

    StageModel& m_model;
    Scheduler& m_scheduler;
    HUDOptions m_options;
    SettingsStore& m_settings;
    HUDPositionMemory m_memory;
    HUDFade m_fade;
    std::unique_ptr<HUDPanel> m_panel;
    HUDView* m_view = nullptr;  // owned by the panel
    QPropertyAnimation* m_animation = nullptr;  // owned by the panel
    std::unique_ptr<QObject> m_screenWatch;     // ends the screen connections with the controller
    StageModel::ObserverID m_observer = 0;
    std::optional<QPoint> m_placedAt;  // where the application last put the panel
};

}  // namespace zoriva
