// The director HUD's content: the air control with its timer, hold and
// panic, the layout, Lens and Follow menus, the spotlit display's readability
// badge and one key per display. Everything it shows comes from the model;
// everything it does goes through StageModel::send, decided from the model as
// it is at the moment of the click.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "zoriva/foundation/Scheduler.hpp"
#include "zoriva/foundation/UserIntent.hpp"
#include "zoriva/ui/DisplayKeyAction.hpp"
#include "zoriva/ui/StageModel.hpp"

class QLabel;
class QHBoxLayout;
class QMenu;
class QToolButton;

namespace zoriva {

class ActionButton;
class AirLamp;
class HUDDisplayKey;
class ReadabilityBadge;
struct SettingMenu;

class HUDView final : public QWidget {
public:
    // The display string of the key combination bound to an intent, none when unbound.
    using ShortcutLookup = std::function<std::optional<std::string>(const UserIntent&)>;

    HUDView(StageModel& model, Scheduler& scheduler, QWidget* parent = nullptr);
    ~HUDView() override;
    HUDView(const HUDView&) = delete;
    HUDView& operator=(const HUDView&) = delete;

    void setShortcutLookup(ShortcutLookup lookup);

    // The parts tests and the panel reach for.
    ActionButton& primaryButton() const { return *m_primary; }
    ActionButton& escapeButton() const { return *m_escape; }
    ActionButton& holdButton() const { return *m_hold; }
    ActionButton& panicButton() const { return *m_panic; }
    QToolButton& layoutButton() const { return *m_layout; }
    QToolButton& lensButton() const { return *m_lens; }
    QToolButton& followButton() const { return *m_follow; }
    std::vector<HUDDisplayKey*> keys() const;
    // A new context menu for a display's key, owned by the view and deleted
    // when it closes; empty when the display is gone or never shared.
    QMenu* keyMenu(const DisplayID& display);

private:
    ActionButton* button();
    void build();
    void refresh();
    void refreshAir();
    void refreshTimer();
    void refreshSettings();
    void refreshKeys();
    void rebuildKeys();
    void fillLayoutMenu(QMenu& menu) const;
    void fillLensMenu(QMenu& menu) const;
    void fillFollowMenu(QMenu& menu) const;
    void addChoices(QMenu& menu, const SettingMenu& setting) const;
    void keyGesture(const DisplayID& display, DisplayKeyGesture gesture) const;
    std::optional<DisplayTile> currentTile(const DisplayID& display) const;

    StageModel& m_model;
    Scheduler& m_scheduler;
    StageModel::ObserverID m_observer = 0;
    std::optional<Scheduler::TimerID> m_timerTick;
    ShortcutLookup m_shortcuts;

    AirLamp* m_lamp = nullptr;
    QLabel* m_airWord = nullptr;
    QLabel* m_timer = nullptr;
    ActionButton* m_primary = nullptr;
    ActionButton* m_escape = nullptr;
    ActionButton* m_hold = nullptr;
    ActionButton* m_panic = nullptr;
    QToolButton* m_layout = nullptr;
    QToolButton* m_lens = nullptr;
    QToolButton* m_follow = nullptr;
    ReadabilityBadge* m_readability = nullptr;
    QHBoxLayout* m_keyRow = nullptr;
    std::map<DisplayID, HUDDisplayKey*> m_keys;
    std::vector<DisplayID> m_keyOrder;
};

}  // namespace zoriva
