/*
 * Builds the floating heads-up panel that mirrors a StageModel and drives it. The top row holds
 * the on-air lamp, word, timer, and the escape and primary buttons. The middle row holds hold,
 * panic, and the layout, lens and follow menu buttons. The bottom row holds a readability badge
 * and one key per display tile. Widgets are built once; after that, every model change except
 * isHUDVisible reruns refresh, which updates air, timer, settings and keys in that order. Buttons,
 * menu choices and key gestures send UserIntents to the model instead of changing widgets, so the
 * view changes only when the model reports back. While the timer is shown, a repeating scheduler
 * tick keeps its text current.
 */
#include "zoriva/widgets/HUDView.hpp"

#include <algorithm>
#include <utility>
#include <variant>

#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include "zoriva/foundation/Overloaded.hpp"
#include "zoriva/ui/AirAction.hpp"
#include "zoriva/ui/AirPresentation.hpp"
#include "zoriva/ui/DisplayAccessibility.hpp"
#include "zoriva/ui/DisplayKeyMenu.hpp"
#include "zoriva/ui/FollowWords.hpp"
#include "zoriva/ui/HUDKeyLook.hpp"
#include "zoriva/ui/HUDWords.hpp"
#include "zoriva/ui/LayoutWords.hpp"
#include "zoriva/ui/LensWords.hpp"
#include "zoriva/ui/ReadabilityPresentation.hpp"
#include "zoriva/ui/ZRFormat.hpp"
#include "zoriva/widgets/ActionButton.hpp"
#include "zoriva/widgets/AirLamp.hpp"
#include "zoriva/widgets/HUDDisplayKey.hpp"
#include "zoriva/widgets/MenuButton.hpp"
#include "zoriva/widgets/QtText.hpp"
#include "zoriva/widgets/ReadabilityBadge.hpp"
#include "zoriva/widgets/SettingMenu.hpp"
#include "zoriva/widgets/ZRColor.hpp"
#include "zoriva/widgets/ZRDesign.hpp"
#include "zoriva/widgets/ZRType.hpp"

namespace zoriva {

namespace {

// The HUD floats over whatever the presenter shows, so it keeps one dark look.
const ZRColorScheme& hudScheme() {
    // A function-local static, built on first call and shared by every HUD, so the HUD stays dark
    // whatever the desktop appearance is.
    static const ZRColorScheme scheme = ZRColor::scheme(Appearance::dark);
    return scheme;
}

QLabel* caption(std::string_view text, QWidget* parent) {
    auto* label = new QLabel(qt(text), parent);
    // The caption font is derived from the parent's font, so parent must not be null.
    label->setFont(ZRType::caption(parent->font()));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, hudScheme().inkMuted);
    label->setPalette(palette);
    return label;
}

// The button owns an empty menu that callers fill on aboutToShow. InstantPopup opens the menu on
// any click. MenuButtonPopup splits the button, so its main part emits clicked and only the arrow
// opens the menu.
QToolButton* menuButton(QWidget* parent, QToolButton::ToolButtonPopupMode mode) {
    auto* button = new MenuButton(parent);
    button->setPopupMode(mode);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumHeight(ZRDesign::controlHeight);
    button->setFocusPolicy(Qt::StrongFocus);
    auto* menu = new QMenu(button);
    menu->setToolTipsVisible(true);
    button->setMenu(menu);
    return button;
}

// The returned layout has no parent; the caller must add it to another layout, which takes
// ownership. The caption label itself is parented to parent.
QVBoxLayout* captioned(std::string_view title, QWidget* control, QWidget* parent) {
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(caption(title, parent));
    column->addWidget(control);
    return column;
}

// Copies the title, help text, intent and hold requirement into the form ActionButton takes.
ButtonAction buttonAction(const AirAction& action) {
    return {action.title, action.help(), action.intent, action.requiresHold};
}

// Every setting other than Off counts as on, so Auto and any zoom both check the lens button.
bool isLensOn(const LensSetting& lens) { return !std::holds_alternative<lens::Off>(lens); }

// Each choice is checkable, and only the current one is checked. The menu is the connection's
// context, so the callback goes away with the menu when it is cleared or destroyed.
void addChoice(QMenu& menu, std::string_view title, std::string_view summary, bool checked,
               std::function<void()> choose) {
    QAction* action = menu.addAction(qt(title));
    action->setToolTip(qt(summary));
    action->setCheckable(true);
    action->setChecked(checked);
    QObject::connect(action, &QAction::triggered, &menu, std::move(choose));
}

}  // namespace

HUDView::HUDView(StageModel& model, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent), m_model(model), m_scheduler(scheduler) {
    build();
    // A change to isHUDVisible alone does not redraw anything; every other field reruns the whole
    // refresh.
    m_observer = m_model.observe([this](StageModel::Field field) {
        if (field != StageModel::Field::isHUDVisible) refresh();
    });
    // Fills every widget from the current snapshot before any notification arrives.
    refresh();
}

// Removing the observer and cancelling the tick stop the model and the scheduler from calling back
// into a destroyed view.
HUDView::~HUDView() {
    m_model.removeObserver(m_observer);
    if (m_timerTick) m_scheduler.cancel(*m_timerTick);
}

// Rebuilds key tooltips at once so they name the new shortcuts.
void HUDView::setShortcutLookup(ShortcutLookup lookup) {
    m_shortcuts = std::move(lookup);
    refreshKeys();
}

// Each action button reads time through the scheduler's clock, and whatever intent it emits goes
// straight to the model.
ActionButton* HUDView::button() {
    auto* button = new ActionButton([this] { return m_scheduler.now(); }, this);
    connect(button, &ActionButton::triggered, this, [this](const UserIntent& intent) { m_model.send(intent); });
    return button;
}

void HUDView::build() {
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(ZRDesign::spacingWide, ZRDesign::spacingWide, ZRDesign::spacingWide,
                             ZRDesign::spacingWide);
    rows->setSpacing(ZRDesign::spacingWide);

    auto* air = new QHBoxLayout;
    air->setSpacing(ZRDesign::spacing);
    m_lamp = new AirLamp(AirLamp::Style::outlined, this);
    m_airWord = new QLabel(this);
    m_airWord->setFont(ZRType::airWord(font()));
    m_timer = new QLabel(this);
    m_timer->setFont(ZRType::code(font()));
    // Escape and primary get no action here; refreshAir assigns one on the first refresh.
    m_escape = button();
    m_primary = button();
    air->addWidget(m_lamp);
    air->addWidget(m_airWord);
    air->addWidget(m_timer);
    air->addStretch(1);
    air->addWidget(m_escape);
    air->addWidget(m_primary);
    rows->addLayout(air);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(ZRDesign::spacing);
    m_hold = button();
    m_panic = button();
    m_layout = menuButton(this, QToolButton::InstantPopup);
    // The menu is refilled each time it opens, so its check marks match the snapshot at that
    // moment.
    connect(m_layout->menu(), &QMenu::aboutToShow, this, [this] { fillLayoutMenu(*m_layout->menu()); });
    m_lens = menuButton(this, QToolButton::MenuButtonPopup);
    m_lens->setCheckable(true);
    // The main part of the lens button toggles: any setting that is on (for example Zoom) goes to
    // Off, and Off goes to Auto.
    connect(m_lens, &QToolButton::clicked, this, [this] {
        const bool on = isLensOn(m_model.snapshot().lens);
        m_model.send(intent::SetLens{on ? LensSetting{lens::Off{}} : LensSetting{lens::Auto{}}});
    });
    connect(m_lens->menu(), &QMenu::aboutToShow, this, [this] { fillLensMenu(*m_lens->menu()); });
    m_follow = menuButton(this, QToolButton::MenuButtonPopup);
    m_follow->setCheckable(true);
    // While the spotlight is locked, a click only unlocks it; follow toggles on the next click.
    connect(m_follow, &QToolButton::clicked, this, [this] {
        if (m_model.snapshot().isSpotlightLocked) {
            m_model.send(intent::SetSpotlightLocked{false});
        } else {
            m_model.send(intent::ToggleFollow{});
        }
    });
    connect(m_follow->menu(), &QMenu::aboutToShow, this, [this] { fillFollowMenu(*m_follow->menu()); });
    controls->addWidget(m_hold, 0, Qt::AlignBottom);
    controls->addWidget(m_panic, 0, Qt::AlignBottom);
    controls->addSpacing(ZRDesign::spacing);
    controls->addLayout(captioned(HUDWords::layoutTitle, m_layout, this));
    controls->addLayout(captioned(HUDWords::lensTitle, m_lens, this));
    controls->addLayout(captioned(HUDWords::followTitle, m_follow, this));
    rows->addLayout(controls);

    auto* displays = new QHBoxLayout;
    displays->setSpacing(ZRDesign::spacing);
    m_readability = new ReadabilityBadge(this);
    m_readability->setToolTip(qt(HUDWords::readabilityHelp));
    // Kept as a member because rebuildKeys replaces the keys inside this row.
    m_keyRow = new QHBoxLayout;
    m_keyRow->setSpacing(ZRDesign::spacingTight);
    displays->addWidget(m_readability);
    displays->addStretch(1);
    displays->addLayout(m_keyRow);
    rows->addLayout(displays);
}

// Settings and keys each read the snapshot on their own, so the order only decides which widgets
// update first.
void HUDView::refresh() {
    refreshAir();
    refreshTimer();
    refreshSettings();
    refreshKeys();
}

void HUDView::refreshAir() {
    const ZRColorScheme& scheme = hudScheme();
    const AirState air = m_model.snapshot().air;
    const AirPresentation presentation = AirPresentation::resolve(air);
    m_lamp->setLamp(presentation.lamp);
    m_lamp->setAccessibleName(qt(presentation.spoken));
    m_airWord->setText(qt(presentation.word));
    m_airWord->setAccessibleName(qt(presentation.spoken));

    // An action that goes on air is filled with the live colour and white text; any other uses the
    // plain surface.
    const AirAction primary = AirAction::primary(air);
    m_primary->setAction(buttonAction(primary));
    m_primary->setLook({primary.goesOnAir ? scheme.live : scheme.surface, primary.goesOnAir ? Qt::white : scheme.ink});

    // When the air state offers no escape, the button is hidden and keeps its last action.
    const auto escape = AirAction::escape(air);
    if (escape) m_escape->setAction(buttonAction(*escape));
    m_escape->setLook({scheme.surface, scheme.ink});
    m_escape->setVisible(escape.has_value());

    const bool held = air == AirState::hold;
    // Sends the opposite of the current hold: SetHold{false} while held, SetHold{true} otherwise.
    // The button is enabled only when live or held.
    m_hold->setAction({std::string(HUDWords::holdButtonTitle(air)), {}, intent::SetHold{!held}, false});
    m_hold->setLook({scheme.surface, scheme.frozen, held ? ButtonLook::Glyph::play : ButtonLook::Glyph::pause});
    m_hold->setEnabled(air == AirState::live || held);

    const bool inPanic = air == AirState::panic;
    // Restoring from panic requires a hold, while entering panic fires on a plain click.
    m_panic->setAction(inPanic ? ButtonAction{std::string(HUDWords::restoreTitle), std::string(HUDWords::restoreHelp),
                                              intent::RestoreFromPanic{}, true}
                               : ButtonAction{std::string(HUDWords::panicTitle), std::string(HUDWords::panicHelp),
                                              intent::Panic{}, false});
    m_panic->setLook({inPanic ? scheme.surface : scheme.blanked, inPanic ? scheme.ink : Qt::white,
                      inPanic ? ButtonLook::Glyph::play : ButtonLook::Glyph::panic});
}

// The timer shows only when the presentation asks for it and the model has a live start. elapsed
// is in the scheduler's units; for example, now 130.5 and since 10.0 give 120.5. The repeating
// tick calls this method, so the tick cancels itself once the timer should stop.
void HUDView::refreshTimer() {
    const AirPresentation presentation = AirPresentation::resolve(m_model.snapshot().air);
    const auto since = m_model.liveSince();
    const bool runs = presentation.showsTimer && since.has_value();
    m_timer->setVisible(runs);
    if (!runs) {
        // Resetting the handle lets a later start create a fresh tick; the check before repeat
        // keeps at most one tick alive.
        if (m_timerTick) m_scheduler.cancel(*m_timerTick);
        m_timerTick.reset();
        return;
    }
    const double elapsed = m_scheduler.now() - *since;
    m_timer->setText(qt(ZRFormat::timer(elapsed)));
    m_timer->setAccessibleName(qt(ZRFormat::spokenDuration(elapsed)));
    if (!m_timerTick) m_timerTick = m_scheduler.repeat(1.0, [this] { refreshTimer(); });
}

void HUDView::refreshSettings() {
    const StageSnapshot& snapshot = m_model.snapshot();
    m_layout->setText(qt(title(snapshot.layout)));
    m_layout->setToolTip(qt(summary(snapshot.layout)));

    m_lens->setText(qt(title(snapshot.lens)));
    m_lens->setToolTip(qt(summary(snapshot.lens)));
    m_lens->setChecked(isLensOn(snapshot.lens));

    const bool locked = snapshot.isSpotlightLocked;
    // A locked spotlight overrides the follow title. The button is checked when locked or when
    // follow is anything but off.
    m_follow->setText(locked ? qt(HUDWords::spotlightLocked) : qt(title(snapshot.follow)));
    m_follow->setToolTip(qt(sentence(snapshot)));
    m_follow->setChecked(locked || snapshot.follow != FollowKind::off);

    const auto spotlit = snapshot.spotlightTile();
    // With no spotlit tile the badge is cleared.
    m_readability->setPresentation(spotlit ? ReadabilityPresentation::resolve(*spotlit, snapshot.air) : std::nullopt);
}

// Keys are rebuilt only when the ordered list of tile ids differs. For example, keys [A,B] and
// tiles [B,A] trigger a rebuild, so the row order always matches the tiles. Every key is then
// restyled.
void HUDView::refreshKeys() {
    const StageSnapshot& snapshot = m_model.snapshot();
    std::vector<DisplayID> order;
    for (const DisplayTile& tile : snapshot.tiles) order.push_back(tile.id);
    if (order != m_keyOrder) rebuildKeys();

    const ZRColorScheme& scheme = hudScheme();
    for (const DisplayTile& tile : snapshot.tiles) {
        HUDDisplayKey* key = m_keys.at(tile.id);
        const bool isSpotlit = snapshot.spotlight == tile.id;
        key->setText(QString::number(tile.number));
        key->setLook(hudKeyLook(tile, isSpotlit, snapshot.air), ZRColor::identity(tile.colorIndex, Appearance::dark),
                     scheme.ink, scheme.inkMuted);
        const auto shortcut = [&](const UserIntent& intent) {
            // Without a lookup, every shortcut is reported as absent.
            return m_shortcuts ? m_shortcuts(intent) : std::nullopt;
        };
        key->setToolTip(qt(HUDWords::keyHelp(tile, isSpotlit, snapshot.air, shortcut(intent::SpotlightNumber{tile.number}),
                                             shortcut(intent::ToggleSharedNumber{tile.number}))));
        const DisplayAccessibility accessibility = DisplayAccessibility::resolve(tile, snapshot);
        key->setAccessibleName(qt(accessibility.label));
        // The value and the description are joined with ". " into one spoken description.
        key->setAccessibleDescription(qt(accessibility.value + ". " + accessibility.description));
    }
}

void HUDView::rebuildKeys() {
    // A key may be in the middle of its own click (the click's intent changed
    // the model), so it goes on the next turn of the loop, not now.
    for (auto& [id, key] : m_keys) {
        m_keyRow->removeWidget(key);
        key->hide();
        key->deleteLater();
    }
    m_keys.clear();
    m_keyOrder.clear();
    for (const DisplayTile& tile : m_model.snapshot().tiles) {
        // A repeated tile id gets only its first key.
        if (m_keys.contains(tile.id)) continue;
        auto* key = new HUDDisplayKey(tile.id, this);
        key->setOnGesture([this](const DisplayID& display, DisplayKeyGesture gesture) { keyGesture(display, gesture); });
        // The menu is built fresh for each request and deletes itself when closed.
        key->setOnContextMenu([this](const DisplayID& display, QPoint at) { keyMenu(display)->popup(at); });
        m_keyRow->addWidget(key);
        m_keys.emplace(tile.id, key);
        m_keyOrder.push_back(tile.id);
    }
}

// Returns the keys in the same order as the row.
std::vector<HUDDisplayKey*> HUDView::keys() const {
    std::vector<HUDDisplayKey*> keys;
    for (const DisplayID& id : m_keyOrder) keys.push_back(m_keys.at(id));
    return keys;
}

QMenu* HUDView::keyMenu(const DisplayID& display) {
    auto* menu = new QMenu(this);
    // A new menu is made per popup, and Qt deletes it on close.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto tile = currentTile(display);
    // If the tile has gone, an empty menu is returned rather than null.
    if (!tile) return menu;
    for (const DisplayKeyMenuItem item : DisplayKeyMenu::items(*tile, m_model.snapshot().spotlight == display)) {
        QAction* action = menu->addAction(qt(DisplayKeyMenu::title(item)));
        connect(action, &QAction::triggered, menu, [this, display, item] {
            // Spotlight and tile are read again when the item fires, because the model may have
            // changed while the menu was open; an item with no intent does nothing.
            const bool isSpotlit = m_model.snapshot().spotlight == display;
            if (const auto intent = DisplayKeyMenu::intent(item, currentTile(display), isSpotlit)) m_model.send(*intent);
        });
    }
    return menu;
}

void HUDView::fillLayoutMenu(QMenu& menu) const {
    menu.clear();
    const LayoutKind current = m_model.snapshot().layout;
    // One choice for every LayoutKind, with the current layout checked.
    for (const LayoutKind layout : allCases<LayoutKind>()) {
        addChoice(menu, title(layout), summary(layout), layout == current,
                  [this, layout] { m_model.send(intent::SetLayout{layout}); });
    }
}

void HUDView::fillLensMenu(QMenu& menu) const {
    menu.clear();
    addChoices(menu, lensMenu(m_model.snapshot()));
}

void HUDView::fillFollowMenu(QMenu& menu) const {
    menu.clear();
    const StageSnapshot& snapshot = m_model.snapshot();
    // A locked spotlight adds an unlock item and a separator above the follow choices.
    if (snapshot.isSpotlightLocked) {
        QAction* unlock = menu.addAction(qt(HUDWords::unlockSpotlight));
        connect(unlock, &QAction::triggered, &menu, [this] { m_model.send(intent::SetSpotlightLocked{false}); });
        menu.addSeparator();
    }
    addChoices(menu, followMenu(snapshot));
}

void HUDView::addChoices(QMenu& menu, const SettingMenu& setting) const {
    for (std::size_t i = 0; i < setting.choices.size(); ++i) {
        const SettingChoice& choice = setting.choices[i];
        // setting.current is an index into choices, so exactly the choice at that index is
        // checked.
        addChoice(menu, choice.title, choice.summary, i == setting.current,
                  [this, intent = choice.intent] { m_model.send(intent); });
    }
}

void HUDView::keyGesture(const DisplayID& display, DisplayKeyGesture gesture) const {
    const auto tile = currentTile(display);
    // A gesture on a key whose tile has gone is ignored; otherwise the intent depends on the tile,
    // the gesture and the air state.
    if (!tile) return;
    if (const auto intent = DisplayKeyAction::intent(*tile, gesture, m_model.snapshot().air)) m_model.send(*intent);
}

// Returns a copy, so callers keep a stable tile even if the snapshot is replaced.
std::optional<DisplayTile> HUDView::currentTile(const DisplayID& display) const {
    const auto& tiles = m_model.snapshot().tiles;
    const auto found = std::find_if(tiles.begin(), tiles.end(), [&](const DisplayTile& t) { return t.id == display; });
    if (found == tiles.end()) return std::nullopt;
    return *found;
}

}  // namespace zoriva
