/*
 * Shows the on-air state above a row of action buttons: lamp, state word, an optional spoken line,
 * a status line, notices and an elapsed-live timer. The constructor builds the widgets and layout,
 * wires every button's triggered signal to m_model.send, sets the panic action once and fills
 * everything with refresh. refresh runs on most model field changes and whenever the preview
 * watcher reports; it resolves AirPresentation and AirAction from the snapshot's air state.
 * refreshTimer runs at the end of each refresh and from m_tick every second; it starts the tick
 * only while the timer is shown and stops it otherwise.
 */
#include "zoriva/widgets/AirPanel.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "zoriva/ui/AirAction.hpp"
#include "zoriva/ui/AirPresentation.hpp"
#include "zoriva/ui/MainWindowWords.hpp"
#include "zoriva/ui/NoticeWords.hpp"
#include "zoriva/ui/PopoverWords.hpp"
#include "zoriva/ui/RoutePresentation.hpp"
#include "zoriva/ui/ZRFormat.hpp"
#include "zoriva/widgets/QtText.hpp"
#include "zoriva/widgets/ZRDesign.hpp"
#include "zoriva/widgets/ZRType.hpp"

namespace zoriva {

namespace {

// Turns a model action into a button action; two air states swap in different help text, and every
// other case copies the action's own fields.
ButtonAction buttonAction(const AirAction& action, AirState air) {
    // In panic the restore button says what the hold is for.
    if (air == AirState::panic && action.requiresHold) {
        return {action.title, std::string(PopoverWords::panicRestoreHelp), action.intent, true};
    }
    // In hold, the action that leaves hold gets the resume help and no longer needs a long press.
    if (air == AirState::hold && action.intent == UserIntent{intent::SetHold{false}}) {
        return {action.title, std::string(MainWindowWords::resumeHelp), action.intent, false};
    }
    return {action.title, action.help(), action.intent, action.requiresHold};
}

// The PlaceholderText role gives these labels the palette's muted ink.
QLabel* mutedLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setWordWrap(true);
    return label;
}

// A line while nothing reaches the call: no output, or no picture yet.
std::string_view statusLine(const StageModel& model, bool hasFrame) {
    // Returns empty once an output route exists and a frame has arrived; refresh hides the label
    // when it is empty.
    if (!RoutePresentation::preferred(model.routes())) return MainWindowWords::noOutputRunning;
    if (!hasFrame) return PopoverWords::waitingForFirstFrame;
    return {};
}

// One notice per line; an empty list gives an empty string, which refresh uses to hide the label.
std::string noticeText(const std::vector<StageNotice>& notices) {
    std::string text;
    for (const StageNotice notice : notices) {
        if (!text.empty()) text += '\n';
        text += NoticeWords::text(notice);
    }
    return text;
}

}  // namespace

AirPanel::AirPanel(StageModel& model, Clock now, Options options, QWidget* parent)
    : QWidget(parent),
      m_model(model),
      m_now(std::move(now)),
      m_options(options),
      m_lamp(new AirLamp(AirLamp::Style::solid, this)),
      m_word(new QLabel(this)),
      m_timer(new QLabel(this)),
      m_spoken(mutedLabel(this)),
      m_status(mutedLabel(this)),
      m_notices(new QLabel(this)),
      m_primary(new ActionButton(m_now, this)),
      m_escape(new ActionButton(m_now, this)),
      m_hold(new ActionButton(m_now, this)),
      m_panic(new ActionButton(m_now, this)),
      m_frames(model.preview(), [this](bool) { refresh(); }),
      m_observation(model, [this](StageModel::Field field) {
          // HUD visibility and display changes are skipped, since nothing on this panel is
          // resolved from them.
          if (field != StageModel::Field::isHUDVisible && field != StageModel::Field::displays) refresh();
      }) {
    m_word->setFont(ZRType::airWord(font()));
    m_timer->setFont(ZRType::code(font()));
    m_status->setFont(ZRType::caption(font()));
    m_notices->setWordWrap(true);

    auto* header = new QHBoxLayout;
    header->setSpacing(ZRDesign::spacing);
    header->addWidget(m_lamp, 0, Qt::AlignVCenter);
    header->addWidget(m_word, 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(m_timer, 0, Qt::AlignVCenter);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(ZRDesign::spacing);
    // The primary button gets twice the stretch of each of the other three.
    buttons->addWidget(m_primary, 2);
    buttons->addWidget(m_escape, 1);
    buttons->addWidget(m_hold, 1);
    buttons->addWidget(m_panic, 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ZRDesign::spacingTight);
    column->addLayout(header);
    column->addWidget(m_spoken);
    column->addWidget(m_status);
    column->addWidget(m_notices);
    column->addSpacing(ZRDesign::spacing);
    column->addLayout(buttons);

    for (ActionButton* button : {m_primary, m_escape, m_hold, m_panic}) {
        connect(button, &ActionButton::triggered, this, [this](const UserIntent& intent) { m_model.send(intent); });
    }
    // The panic action does not depend on the air state, so it is set once here; refresh only
    // changes whether it is visible.
    m_panic->setAction({std::string(MainWindowWords::panicButton),
                        std::string(MainWindowWords::panicHelp) + ". Hold for half a second", intent::Panic{}, true});
    // Not started here; refreshTimer starts it when a timer is on screen.
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &AirPanel::refreshTimer);
    refresh();
}

void AirPanel::refresh() {
    const AirState air = m_model.snapshot().air;
    const AirPresentation presentation = AirPresentation::resolve(air);
    m_lamp->setLamp(presentation.lamp);
    m_word->setText(qt(presentation.word));
    m_word->setAccessibleName(qt(presentation.spoken));
    // "Live" would only repeat the word.
    const bool spokenAddsSomething = presentation.spoken.size() > presentation.word.size();
    m_spoken->setText(qt(presentation.spoken));
    m_spoken->setVisible(spokenAddsSomething);
    const std::string_view status = statusLine(m_model, m_frames.hasFrame());
    m_status->setText(qt(status));
    m_status->setVisible(!status.empty());
    const std::string notices = noticeText(m_model.notices());
    m_notices->setText(qt(notices));
    m_notices->setVisible(!notices.empty());

    m_primary->setAction(buttonAction(AirAction::primary(air), air));
    const auto escape = AirAction::escape(air);
    // With no escape action the button is hidden and keeps its previous action.
    if (escape) m_escape->setAction(buttonAction(*escape, air));
    m_escape->setVisible(escape.has_value());

    m_hold->setAction({std::string(MainWindowWords::holdButton), std::string(MainWindowWords::holdHelp),
                       intent::SetHold{true}, false});
    // Hold is offered only while live and panic in every state but panic, and both only when the
    // options allow them.
    m_hold->setVisible(m_options.showsHoldAndPanic && air == AirState::live);
    m_panic->setVisible(m_options.showsHoldAndPanic && air != AirState::panic);
    refreshTimer();
}

void AirPanel::refreshTimer() {
    // The timer needs both the presentation's request and a live start time; without either the
    // tick stops.
    const bool shows = AirPresentation::resolve(m_model.snapshot().air).showsTimer && m_model.liveSince();
    m_timer->setVisible(shows);
    if (!shows) {
        m_tick.stop();
        return;
    }
    // Elapsed is the clock minus the live start: a clock at 125 and liveSince at 60 give 65.
    const double elapsed = m_now() - *m_model.liveSince();
    m_timer->setText(qt(ZRFormat::timer(elapsed)));
    m_timer->setAccessibleName(qt(ZRFormat::spokenDuration(elapsed)));
    // QTimer::start on a running timer restarts it, so the guard keeps the one-second cadence from
    // being reset by every refresh.
    if (!m_tick.isActive()) m_tick.start();
}

}  // namespace zoriva
