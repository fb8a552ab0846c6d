/*
 * A four-page onboarding wizard covering permission, desk, route and self-test, stacked in a
 * QStackedWidget. Back and Next show on the earlier pages; Finish and "something wrong" show on
 * the last. Each page is built once. The parts that depend on model state are the permission
 * status, the meeting-app toggles, the numbered route steps and the self-test rows, and refresh()
 * rebuilds them on every step change, every app choice and most model changes. A self-test row may
 * carry a recovery button that either sends an intent to the model or jumps back to an earlier
 * step.
 */
#include "zoriva/widgets/OnboardingView.hpp"

#include <QHBoxLayout>
#include <QPainter>

#include "zoriva/foundation/Overloaded.hpp"
#include "zoriva/ui/OnboardingWords.hpp"
#include "zoriva/ui/PermissionWords.hpp"
#include "zoriva/ui/RoutePresentation.hpp"
#include "zoriva/widgets/DeskMapView.hpp"
#include "zoriva/widgets/QtText.hpp"
#include "zoriva/widgets/RouteList.hpp"
#include "zoriva/widgets/ZRColor.hpp"
#include "zoriva/widgets/ZRDesign.hpp"
#include "zoriva/widgets/ZRType.hpp"

namespace zoriva {

namespace {

// Order of the picker buttons. m_apps is indexed by each app's enum value, so every value here
// must be a valid index into m_apps.
constexpr std::array<MeetingApp, 3> apps{MeetingApp::meet, MeetingApp::discord, MeetingApp::faceTime};
// Must equal the number of pages added in the constructor, since showStep clamps the step to
// 0..stepCount-1 and uses it directly as the stack index.
constexpr int stepCount = 4;

QLabel* paragraph(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// Creates a page with its heading and hands its column layout back through the reference
// parameter, so the caller can append content below the heading.
QWidget* page(OnboardingStep step, QVBoxLayout*& column) {
    auto* widget = new QWidget;
    column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ZRDesign::spacingWide);
    auto* heading = new QLabel(qt(OnboardingWords::heading(step)), widget);
    heading->setFont(ZRType::title(widget->font()));
    column->addWidget(heading);
    return widget;
}

// Takes items from the front until the layout is empty. Nested layouts are emptied first, then any
// widget and the item itself are deleted, so no stale rows or widgets remain.
void clear(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* inner = item->layout()) clear(inner);
        delete item->widget();
        delete item;
    }
}

// A check's state as a mark that does not rest on colour: a tick, a cross, or three dots.
class CheckMark : public QWidget {
public:
    CheckMark(SelfTestCheck::State state, QWidget* parent) : QWidget(parent), m_state(state) {
        setFixedSize(18, 18);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ZRColorScheme colors = ZRColor::of(*this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The one-pixel inset keeps the 2.2 px round-capped strokes inside the 18×18 widget. The
        // point offsets below are measured within the resulting 16×16 box.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        switch (m_state) {
            case SelfTestCheck::State::passed:
                painter.setPen(QPen(colors.good, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                painter.drawPolyline(QPolygonF({box.topLeft() + QPointF(3, 9), box.topLeft() + QPointF(7, 13),
                                                box.topLeft() + QPointF(14, 4)}));
                break;
            case SelfTestCheck::State::failed:
                painter.setPen(QPen(colors.bad, 2.2, Qt::SolidLine, Qt::RoundCap));
                painter.drawLine(box.topLeft() + QPointF(3, 3), box.bottomRight() - QPointF(3, 3));
                painter.drawLine(box.topRight() + QPointF(-3, 3), box.bottomLeft() + QPointF(3, -3));
                break;
            case SelfTestCheck::State::waiting:
                painter.setPen(Qt::NoPen);
                painter.setBrush(colors.inkMuted);
                // The three dots are spaced 5.5 px apart starting at x = 1 + 3 = 4, giving centres
                // at 4, 9.5 and 15, all on the box's vertical centre.
                for (int i = 0; i < 3; ++i) painter.drawEllipse(QPointF(box.left() + 3 + i * 5.5, box.center().y()), 1.6, 1.6);
                break;
        }
    }

private:
    SelfTestCheck::State m_state;
};

}  // namespace

OnboardingView::OnboardingView(StageModel& model, QWidget* parent)
    : QWidget(parent),
      m_model(model),
      m_pages(new QStackedWidget(this)),
      m_back(new QPushButton(qt(OnboardingWords::back), this)),
      m_next(new QPushButton(qt(OnboardingWords::next), this)),
      m_finish(new QPushButton(qt(OnboardingWords::finish), this)),
      m_wrong(new QPushButton(qt(OnboardingWords::somethingWrong), this)),
      m_observation(model, [this](StageModel::Field field) {
          // Changes to isHUDVisible and liveSince are ignored; every other field triggers a full
          // rebuild of the state-driven parts.
          if (field != StageModel::Field::isHUDVisible && field != StageModel::Field::liveSince) refresh();
      }) {
    // Pages are added in the order of the OnboardingStep values, because showStep uses the step as
    // the page index.
    m_pages->addWidget(permissionPage());
    m_pages->addWidget(deskPage());
    m_pages->addWidget(routePage());
    m_pages->addWidget(selfTestPage());
    m_wrong->setToolTip(qt(OnboardingWords::goBackHelp));
    m_wrong->setAccessibleDescription(qt(OnboardingWords::goBackHelp));
    // Both are marked default; showStep keeps only one of Next and Finish visible at a time.
    m_next->setDefault(true);
    m_finish->setDefault(true);

    auto* navigation = new QHBoxLayout;
    navigation->setSpacing(ZRDesign::spacing);
    navigation->addWidget(m_back);
    navigation->addStretch(1);
    navigation->addWidget(m_wrong);
    navigation->addWidget(m_next);
    navigation->addWidget(m_finish);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(ZRDesign::margin * 2, ZRDesign::margin * 2, ZRDesign::margin * 2, ZRDesign::margin);
    column->setSpacing(ZRDesign::sectionGap);
    column->addWidget(m_pages, 1);
    column->addLayout(navigation);

    // Stepping back from the first page or forward from the last would leave the range; showStep
    // clamps it, and those buttons are hidden there anyway.
    connect(m_back, &QPushButton::clicked, this, [this] { showStep(OnboardingStep(int(m_step) - 1)); });
    connect(m_next, &QPushButton::clicked, this, [this] { showStep(OnboardingStep(int(m_step) + 1)); });
    connect(m_finish, &QPushButton::clicked, this, [this] {
        if (onFinish) onFinish();
    });
    connect(m_wrong, &QPushButton::clicked, this, [this] {
        // The checks are computed fresh, from the current model and the chosen app, at the moment
        // of the click.
        const auto checks = SelfTest::checks(m_model.snapshot(), m_model.permission(), m_model.routes(), m_app);
        // With nothing failed there is no one step to blame; start from the beginning.
        showStep(SelfTest::stepToRevisit(checks).value_or(OnboardingStep::permission));
    });
    // This first call also runs the first refresh, which fills the status label, the app toggles,
    // the route steps and the checks.
    showStep(OnboardingStep::permission);
}

QWidget* OnboardingView::permissionPage() {
    QVBoxLayout* column = nullptr;
    QWidget* widget = page(OnboardingStep::permission, column);
    // Starts empty; refresh() fills it from the model's current permission.
    m_permissionStatus = paragraph({}, widget);
    m_permissionStatus->setFont(ZRType::headline(font()));
    column->addWidget(m_permissionStatus);
    for (const auto promise : PermissionWords::promises) column->addWidget(paragraph(qt(promise), widget));
    auto* allow = new QPushButton(qt(PermissionWords::allowButton), widget);
    auto* settings = new QPushButton(qt(PermissionWords::settingsButton), widget);
    connect(allow, &QPushButton::clicked, this, [this] { m_model.send(intent::RequestScreenRecordingPermission{}); });
    connect(settings, &QPushButton::clicked, this, [this] { m_model.send(intent::OpenScreenRecordingSettings{}); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(allow);
    buttons->addWidget(settings);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    return widget;
}

QWidget* OnboardingView::deskPage() {
    QVBoxLayout* column = nullptr;
    QWidget* widget = page(OnboardingStep::desk, column);
    column->addWidget(paragraph(qt(OnboardingWords::deskExplanation), widget));
    column->addWidget(new DeskMapView(m_model, widget), 1);
    column->addWidget(paragraph(qt(OnboardingWords::deskInstruction), widget));
    return widget;
}

QWidget* OnboardingView::routePage() {
    QVBoxLayout* column = nullptr;
    QWidget* widget = page(OnboardingStep::route, column);
    auto* picker = new QHBoxLayout;
    picker->setSpacing(0);
    auto* pickerTitle = new QLabel(qt(OnboardingWords::meetingAppTitle), widget);
    pickerTitle->setFont(ZRType::headline(font()));
    for (const MeetingApp app : apps) {
        auto* button = new QPushButton(qt(shortTitle(app)), widget);
        button->setCheckable(true);
        button->setAccessibleName(qt(title(app)));
        // app is captured by value, so each button sets its own meeting app.
        connect(button, &QPushButton::clicked, this, [this, app] { setMeetingApp(app); });
        picker->addWidget(button);
        m_apps[std::size_t(app)] = button;
    }
    picker->addStretch(1);
    column->addWidget(pickerTitle);
    column->addLayout(picker);
    column->addWidget(paragraph(qt(OnboardingWords::routeExplanation), widget));
    column->addWidget(new RouteList(m_model, widget));
    column->addWidget(paragraph(qt(OnboardingWords::routeAdvice), widget));
    // Kept as a member so refreshRouteSteps can clear and refill it.
    m_routeSteps = new QVBoxLayout;
    m_routeSteps->setSpacing(ZRDesign::spacingTight);
    column->addLayout(m_routeSteps);
    column->addStretch(1);
    return widget;
}

QWidget* OnboardingView::selfTestPage() {
    QVBoxLayout* column = nullptr;
    QWidget* widget = page(OnboardingStep::selfTest, column);
    column->addWidget(paragraph(qt(OnboardingWords::selfTestIntro), widget));
    // Kept as a member so refreshChecks can clear and refill it.
    m_checks = new QVBoxLayout;
    m_checks->setSpacing(ZRDesign::spacingWide);
    column->addLayout(m_checks);
    column->addStretch(1);
    return widget;
}

void OnboardingView::showStep(OnboardingStep step) {
    // An out-of-range step clamps to the nearest page. For example, Next at index 3 asks for 4 and
    // is clamped back to 3.
    m_step = OnboardingStep(std::clamp(int(step), 0, stepCount - 1));
    m_pages->setCurrentIndex(int(m_step));
    m_back->setVisible(m_step != OnboardingStep::permission);
    const bool last = m_step == OnboardingStep::selfTest;
    m_next->setVisible(!last);
    m_finish->setVisible(last);
    m_wrong->setVisible(last);
    refresh();
}

void OnboardingView::setMeetingApp(MeetingApp app) {
    m_app = app;
    refresh();
}

// Linear search over the rows built by the last refreshChecks. It returns nullptr for a check that
// has no recovery or is absent. Any pointer returned is deleted by the next refresh.
QPushButton* OnboardingView::recoveryButton(const std::string& id) const {
    for (const auto& [checkID, button] : m_recoveries) {
        if (checkID == id) return button;
    }
    return nullptr;
}

// Each call deletes and recreates every route-step and check widget rather than updating them in
// place.
void OnboardingView::refresh() {
    m_permissionStatus->setText(qt(PermissionWords::stepStatus(m_model.permission())));
    for (const MeetingApp app : apps) m_apps[std::size_t(app)]->setChecked(app == m_app);
    refreshRouteSteps();
    refreshChecks();
}

// The steps for the route that runs, or for the virtual display, the one to start.
void OnboardingView::refreshRouteSteps() {
    clear(m_routeSteps);
    const auto running = RoutePresentation::preferred(m_model.routes());
    // With no preferred route, the steps shown are those for the virtual display.
    const SinkKind kind = running ? running->kind : SinkKind::virtualDisplay;
    int number = 1;
    for (const auto step : RoutePresentation::steps(m_app, kind)) {
        auto* line = new QHBoxLayout;
        auto* index = new QLabel(QString::number(number++), m_pages);
        index->setFont(ZRType::headline(font()));
        index->setFixedWidth(18);
        line->addWidget(index);
        line->addWidget(new QLabel(qt(step), m_pages), 1);
        m_routeSteps->addLayout(line);
    }
}

void OnboardingView::refreshChecks() {
    clear(m_checks);
    // m_recoveries points at buttons that clear() has just deleted, so it is emptied together with
    // the rows.
    m_recoveries.clear();
    const auto checks = SelfTest::checks(m_model.snapshot(), m_model.permission(), m_model.routes(), m_app);
    int number = 1;
    for (const SelfTestCheck& check : checks) {
        auto* row = new QHBoxLayout;
        row->setSpacing(ZRDesign::spacing);
        auto* index = new QLabel(QString::number(number++), m_pages);
        index->setFont(ZRType::headline(font()));
        index->setFixedWidth(18);
        auto* text = new QVBoxLayout;
        text->setSpacing(0);
        auto* title = new QLabel(qt(check.title), m_pages);
        title->setFont(ZRType::headline(font()));
        text->addWidget(title);
        if (!check.detail.empty()) {
            auto* detail = paragraph(qt(check.detail), m_pages);
            detail->setForegroundRole(QPalette::PlaceholderText);
            text->addWidget(detail);
        }
        row->addWidget(index, 0, Qt::AlignTop);
        row->addWidget(new CheckMark(check.state, m_pages), 0, Qt::AlignTop);
        row->addLayout(text, 1);
        if (check.recovery) {
            auto* button = new QPushButton(qt(check.recovery->title), m_pages);
            // Copied so the lambda owns its own recovery after the checks vector goes out of scope
            // at the end of this method.
            const SelfTestCheck::Recovery recovery = *check.recovery;
            connect(button, &QPushButton::clicked, this, [this, recovery] { recover(recovery); });
            row->addWidget(button, 0, Qt::AlignTop);
            m_recoveries.emplace_back(check.id, button);
        }
        m_checks->addLayout(row);
    }
}

void OnboardingView::recover(const SelfTestCheck::Recovery& recovery) {
    // A recovery target is either an intent, which is sent to the model, or a step, which the view
    // returns to.
    std::visit(Overloaded{[this](const UserIntent& intent) { m_model.send(intent); },
                          [this](OnboardingStep step) { showStep(step); }},
               recovery.target);
}

}  // namespace zoriva
