/*
 * Keeps one tally window per display entry derived from the stage model, creating, moving,
 * updating and removing windows until they match the entries. `start` registers a model observer
 * and Qt screen signals, and both lead into `scheduleRefresh`, which folds repeated requests into
 * one posted `refresh` that reconciles the windows against freshly computed entries. A shared
 * generation token, dropped by `stop`, makes a refresh that was already posted return without
 * touching the controller. Snapshot changes also pass through `announce`, which compares the new
 * snapshot with the last one it saw to produce a message.
 */
#include "zoriva/widgets/EdgeTallyController.hpp"

#include <cmath>

#include <QGuiApplication>
#include <QObject>
#include <QScreen>

#include "zoriva/ui/EdgeTallyGeometry.hpp"
#include "zoriva/ui/StageAnnouncement.hpp"
#include "zoriva/widgets/EdgeTallyWindow.hpp"
#include "zoriva/widgets/QtRect.hpp"

namespace zoriva {

namespace {

// Rounds each coordinate to the nearest integer, with halves away from zero: an x of 10.5 becomes
// 11 and a width of 99.4 becomes 99.
QRect toQRect(const Rect& rect) {
    return {int(std::lround(rect.x)), int(std::lround(rect.y)), int(std::lround(rect.width)),
            int(std::lround(rect.height))};
}

// Device pixels per logical pixel on the display whose top-left is at
// `deskFrame`'s: Qt keeps each screen's top-left where the desk has it.
double ratioAt(const Rect& deskFrame) {
    const Rect display = deskFrame.standardized();
    const QPoint corner(int(std::lround(display.x)), int(std::lround(display.y)));
    if (const QScreen* screen = QGuiApplication::screenAt(corner)) return screen->devicePixelRatio();
    // No screen contains the corner, for example while screens are being rearranged, so the
    // application-wide ratio is used instead.
    return qGuiApp->devicePixelRatio();
}

}  // namespace

EdgeTallyController::EdgeTallyController(StageModel& model, Scheduler& scheduler)
    : m_model(model), m_scheduler(scheduler) {}

EdgeTallyController::~EdgeTallyController() { stop(); }

void EdgeTallyController::start() {
    if (m_isRunning) return;
    m_isRunning = true;
    // Each start gets a new token, so refreshes posted before an earlier stop still see their own
    // expired token.
    m_generation = std::make_shared<bool>(true);
    m_observer = m_model.observe([this](StageModel::Field field) { modelChanged(field); });
    watchScreens();
    // Seeds the previous snapshot so the first change after start can be compared and announced.
    m_lastSnapshot = m_model.snapshot();
    // Forced so that every window receives its entry, even though nothing has been shown yet.
    reconcile(EdgeTallyEntry::entries(m_model.snapshot(), m_model.displays()), true);
}

void EdgeTallyController::stop() {
    if (!m_isRunning) return;
    m_isRunning = false;
    // Expiring the token makes any refresh already posted to the scheduler return at once.
    m_generation.reset();
    m_isRefreshScheduled = false;
    m_isForced = false;
    if (m_observer) m_model.removeObserver(*m_observer);
    m_observer.reset();
    m_screenWatch.reset();
    m_windows.clear();
    m_shown.clear();
    m_lastSnapshot.reset();
}

std::size_t EdgeTallyController::visibleTallyCount() const {
    std::size_t count = 0;
    for (const auto& [id, window] : m_windows) {
        // `at` relies on `reconcile` keeping `m_shown` and `m_windows` on the same set of
        // displays; a window without a shown entry would throw here.
        if (window->isVisible() && m_shown.at(id).state != EdgeTallyState::hidden) ++count;
    }
    return count;
}

EdgeTallyWindow* EdgeTallyController::window(const DisplayID& display) const {
    const auto found = m_windows.find(display);
    return found == m_windows.end() ? nullptr : found->second.get();
}

void EdgeTallyController::modelChanged(StageModel::Field field) {
    if (field == StageModel::Field::snapshot) {
        // Announces before scheduling, so the message compares against the snapshot seen before
        // this change.
        announce();
        scheduleRefresh(false);
    }
    if (field == StageModel::Field::displays) scheduleRefresh(false);
}

void EdgeTallyController::watchScreens() {
    m_screenWatch = std::make_unique<QObject>();
    // Screen geometry changes force every window to take its entry again, even when the entry
    // itself is unchanged.
    const auto changed = [this] { scheduleRefresh(true); };
    const auto watch = [this, changed](QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, m_screenWatch.get(), changed);
    };
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    // A screen added later gets the same geometry watch, then triggers a refresh for itself.
    QObject::connect(qGuiApp, &QGuiApplication::screenAdded, m_screenWatch.get(), [watch, changed](QScreen* screen) {
        watch(screen);
        changed();
    });
    QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, m_screenWatch.get(), changed);
}

void EdgeTallyController::scheduleRefresh(bool forced) {
    // The forced flag accumulates: a forced request arriving while an unforced refresh is pending
    // makes that refresh forced.
    m_isForced = m_isForced || forced;
    // Only one refresh is ever pending; further calls before it runs only add to the forced flag.
    if (m_isRefreshScheduled || !m_isRunning) return;
    m_isRefreshScheduled = true;
    m_scheduler.post([this, alive = std::weak_ptr<bool>(m_generation)] {
        if (alive.expired()) return;
        refresh();
    });
}

void EdgeTallyController::refresh() {
    const bool forced = m_isForced;
    // The flags are cleared before reconciling, so any request raised during the reconcile
    // schedules a fresh refresh instead of being lost.
    m_isRefreshScheduled = false;
    m_isForced = false;
    reconcile(EdgeTallyEntry::entries(m_model.snapshot(), m_model.displays()), forced);
}

void EdgeTallyController::reconcile(const std::vector<EdgeTallyEntry>& entries, bool forced) {
    std::map<DisplayID, EdgeTallyEntry> wanted;
    // When two entries share a display ID, the later one wins.
    for (const EdgeTallyEntry& entry : entries) wanted.insert_or_assign(entry.id, entry);
    // Windows and shown entries for displays that are no longer wanted are dropped; destroying the
    // owning pointer destroys the window.
    std::erase_if(m_windows, [&](const auto& window) { return !wanted.contains(window.first); });
    std::erase_if(m_shown, [&](const auto& shown) { return !wanted.contains(shown.first); });

    for (const auto& [id, entry] : wanted) {
        auto& window = m_windows[id];
        if (!window) window = std::make_unique<EdgeTallyWindow>();
        // The frame is sized for the pixel ratio of the screen found at the desk frame's top-left.
        const Rect frame = EdgeTallyGeometry::windowFrame(entry.deskFrame, ratioAt(entry.deskFrame));
        // Moves the window only when the frame really differs, which avoids redundant geometry
        // changes on each refresh.
        if (EdgeTallyGeometry::differs(toRect(window->geometry()), frame)) window->setGeometry(toQRect(frame));
        const auto shown = m_shown.find(id);
        // Repaints only when forced, when the display is new, or when its entry changed since the
        // last reconcile.
        if (forced || shown == m_shown.end() || shown->second != entry) window->setEntry(entry);
        window->setVisible(entry.state != EdgeTallyState::hidden);
        // An unmanaged window stays where it was stacked: windows mapped since
        // would cover it, so each refresh brings the tallies back on top.
        if (window->isVisible()) window->raise();
        m_shown.insert_or_assign(id, entry);
    }
}

void EdgeTallyController::announce() {
    const StageSnapshot& now = m_model.snapshot();
    // Without a callback or a previous snapshot there is nothing to compare, so the snapshot is
    // only recorded.
    if (m_announce && m_lastSnapshot) {
        if (const auto message = StageAnnouncement::message(*m_lastSnapshot, now)) m_announce(*message);
    }
    m_lastSnapshot = now;
}

}  // namespace zoriva
