/*
 * Intents, hooks and timers all end in dispatch. dispatch feeds the core, turns its events into
 * publishing, saving and capture reconciling, and wakes the frame clock while an output runs. step
 * ticks the core and chooses to draw, to present the last picture again, or to do nothing; render
 * then builds the slate, live, hold or panic picture, and showAudience hands it to each running
 * output through deliver. routesChanged settles everything after an output starts or stops, and
 * m_carrying, the outputs that have shown the latest picture, decides when picture waits end and
 * whether going live must wait. Hooks and timers reach the engine only through weak pointers, and
 * after stop() nothing schedules a timer or unpauses the clock again.
 */
#include "zoriva/engine/StageEngine.hpp"

#include <algorithm>

#include "zoriva/engine/CoreMapping.hpp"
#include "zoriva/engine/StagePicture.hpp"
#include "zoriva/engine/StagePolicy.hpp"
#include "zoriva/foundation/Overloaded.hpp"
#include "zoriva/foundation/ZRLog.hpp"
#include "zoriva/foundation/ZRPalette.hpp"

namespace zoriva {

// The constructor is private and the engine always lives in a shared_ptr, which weak_from_this
// needs. Hooks are installed only in start(), once that pointer exists.
std::shared_ptr<StageEngine> StageEngine::make(Scheduler& mainLoop, SettingsStore& defaults,
                                               Services services) {
    return std::shared_ptr<StageEngine>(new StageEngine(mainLoop, defaults, std::move(services)));
}

// m_stageHotkeys is built from *m_hotkeys, and m_slateCode from m_random. Both work only because
// those members are declared, and so initialized, earlier.
StageEngine::StageEngine(Scheduler& mainLoop, SettingsStore& defaults, Services services)
    : m_mainLoop(mainLoop),
      m_defaults(defaults),
      m_log(ZRLog::logger("engine")),
      m_topology(std::move(services.topology)),
      m_readDisplays(std::move(services.readDisplays)),
      m_capture(std::move(services.capture)),
      m_permission(std::move(services.permission)),
      m_hotkeys(std::move(services.hotkeys)),
      m_stageHotkeys(*m_hotkeys, defaults),
      m_activity(std::move(services.activity)),
      m_windowSink(std::move(services.windowSink)),
      m_displaySink(std::move(services.displaySink)),
      m_desktop(std::move(services.desktop)),
      m_makeCompositor(std::move(services.makeCompositor)),
      m_random(std::move(services.random)),
      m_slateCode(SlateCode::make(m_random)) {}

// The store outlives the engine, so its hook is cleared. The timers are cancelled so the main loop
// keeps no callbacks for a dead engine.
StageEngine::~StageEngine() {
    m_defaults.onWritesWorking = nullptr;
    if (m_displayLink) cancel(m_displayLink->timer);
    cancel(m_permissionTimer);
    cancel(m_reconcileTask);
    cancel(m_saveTask);
}

template <typename... Arguments>
auto StageEngine::weakly(void (StageEngine::*member)(Arguments...)) {
    // Parameters keep the member's own types, so references stay references. Once the engine is
    // gone, the call does nothing.
    return [weak = weak_from_this(), member](Arguments... arguments) {
        if (const auto engine = weak.lock()) ((*engine).*member)(arguments...);
    };
}

// Compositors and the restored state exist before any hook can fire. Hooks are installed before
// the topology starts, so its changes are heard. The current displays are then fed in directly,
// and routes and the snapshot are published last, so the interface sees the restored state.
void StageEngine::start() {
    createCompositors();
    restoreState();
    installHooks();
    m_topology->start();
    topologyChanged(m_topology->displays());
    registerHotkeys();
    refreshPermission();
    refreshRoutes();
    publishSnapshot();
    logStart();
}

// Capture is stopped directly, not from a later turn of the loop, which the
// application may never run once it lets the engine go.
void StageEngine::stop() {
    // Set first, so the timers and waits ended below cannot start anything again.
    m_isStopped = true;
    if (m_displayLink) cancel(m_displayLink->timer);
    m_displayLink.reset();
    cancel(m_permissionTimer);
    cancel(m_reconcileTask);
    cancel(m_saveTask);
    m_hotkeys->unregisterAll();
    m_activity->stop();
    m_topology->stop();
    if (m_displaySink->isRunning()) m_displaySink->stop();
    if (m_windowSink->isRunning()) m_windowSink->stop();
    // Set before the waits are refused, so each pending intent is answered with this reason.
    m_lastOutputLoss = "Zoriva is quitting";
    refuseStoppedWaits();
    (void)m_capture->stopAll();
    // Saved directly, because scheduleSave does nothing once m_isStopped is set.
    if (persistsState) saveState();
}

void StageEngine::createCompositors() {
    try {
        m_program = m_makeCompositor();
        m_rehearsal = m_makeCompositor();
    } catch (const std::exception& error) {
        m_log->error("OpenGL is unavailable: {}", error.what());
    }
}

// An unreadable state is kept for whoever can read it, and the never-share
// marks it still holds count; the state saved at once in its place says
// whether they may be incomplete.
void StageEngine::restoreState() {
    if (!persistsState) return;
    const auto saved = m_defaults.string(stateKey);
    // A missing state, or one the core loads, needs nothing more.
    if (!saved || m_core->load_state(*saved)) return;
    const std::string aside = keepAside(*saved);
    const auto salvage = m_core->salvage_state(*saved);
    const std::size_t marks = salvage ? salvage->never_share.size() : 0;
    m_log->error("Saved state was not readable; kept it as {} and recovered {} never-share marks{}", aside, marks,
                 salvage && salvage->complete ? "" : ", perhaps not all: no display is shared until the presenter chooses");
    // Writes the core's current state over the unreadable one; the unreadable text survives only
    // under the aside key.
    saveState();
}

// Tries core.state.v1.unreadable-1, -2, … in order. A key that already holds the same text is
// reused, so restarting with the same broken state does not fill new keys. Otherwise the first
// empty key takes the text: if -1 holds other text and -2 is empty, the result is
// core.state.v1.unreadable-2.
std::string StageEngine::keepAside(const std::string& text) {
    for (int number = 1;; ++number) {
        std::string key = std::string(stateKey) + ".unreadable-" + std::to_string(number);
        const auto kept = m_defaults.string(key);
        if (kept == text) return key;  // an earlier start kept it already
        if (!kept) {
            (void)m_defaults.setString(key, text);
            return key;
        }
    }
}

void StageEngine::installHooks() {
    // The cast picks the one-argument overload of handle, since weakly takes a single member
    // pointer.
    const auto handle = weakly(static_cast<void (StageEngine::*)(const UserIntent&)>(&StageEngine::handle));
    model.setSendHandler(handle);
    m_topology->setOnChange(weakly(&StageEngine::topologyChanged));
    m_hotkeys->onIntent = handle;
    m_activity->onSignal = weakly(&StageEngine::observe);
    m_windowSink->onClose = [weak = weak_from_this()] {
        if (const auto engine = weak.lock()) {
            engine->m_lastOutputLoss = "the Stage window was closed";
            engine->routesChanged();
        }
    };
    m_displaySink->onInterruption = weakly(&StageEngine::virtualDisplayInterrupted);
    // A failed write always counts. A working write counts only while saves are failing, which
    // clears the failure count and its notice.
    m_defaults.onWritesWorking = [weak = weak_from_this()](bool working) {
        const auto engine = weak.lock();
        // A write that failed after the store answered counts as a failed save.
        if (engine && (!working || engine->m_failedSaves > 0)) engine->saved(working);
    };
    m_windowSink->onShowingChanged = weakly(&StageEngine::showingChanged);
    m_displaySink->onShowingChanged = weakly(&StageEngine::showingChanged);
    model.preview().setOnWatched(weakly(&StageEngine::previewWatched));
    // Runs on capture's delivery threads. It holds only the shared flag, never the engine, and
    // only sets it under the mutex; step reads and clears it.
    m_capture->setOnFrame([arrived = m_framesArrived](const DisplayID&) {
        const std::lock_guard lock(arrived->mutex);
        arrived->value = true;
    });
    // Also off the main thread: the failure is posted to the main loop, and only there is the
    // engine looked up and called.
    m_capture->setOnStreamError([&mainLoop = m_mainLoop, weak = weak_from_this()](
                                    const DisplayID& display, const CaptureFailure& error) {
        mainLoop.post([weak, display, error] {
            if (const auto engine = weak.lock()) engine->captureFailed(display, error);
        });
    });
}

void StageEngine::registerHotkeys() {
    m_stageHotkeys.start();
    if (const auto conflicts = m_hotkeys->conflicts().size()) {
        m_log->error("{} hotkeys are already taken by another app", conflicts);
    }
}

void StageEngine::logStart() {
    const auto unavailable = m_displaySink->unavailabilityReason();
    m_log->info(
        "Started: {} displays, screen recording {}, virtual display {}, {} hotkey conflicts, "
        "compositor {}",
        sources(m_displays).size(), rawValue(model.permission()), unavailable.value_or("available"),
        m_hotkeys->conflicts().size(), m_program ? "ready" : "unavailable");
}

// Every command marks the picture stale, even when the core reports no event.
void StageEngine::dispatch(const core::Command& command) {
    absorb(m_core->dispatch(command, m_mainLoop.now()));
    m_needsRender = true;
    if (isAnyOutputRunning()) unpauseDisplayLink();
}

// A batch of only CaptureNeedsChanged events reschedules capture but neither publishes nor saves.
// Any other event publishes and saves once for the whole batch, however many events it holds.
void StageEngine::absorb(const std::vector<core::Event>& events) {
    bool publish = false;
    for (const core::Event& event : events) {
        std::visit(Overloaded{[&](const core::event::SpotlightMoved& moved) {
                                  m_log->info("Spotlight moved to {} ({})", moved.display,
                                              moved.automatic ? "followed" : "chosen");
                                  publish = true;
                              },
                              [&](const core::event::CaptureNeedsChanged&) { scheduleReconcile(); },
                              [&](const auto&) { publish = true; }},
                   event);
    }
    if (!publish) return;
    publishSnapshot();
    schedulePersist();
}

// A spotlight cannot be seen in plain Desk, so choosing one leaves it first.
void StageEngine::spotlightManually(const core::Command& command) {
    // For example, in Desk layout without desk lift, SetLayout Spotlight goes to the core before
    // the spotlight command.
    const core::Snapshot snapshot = m_core->snapshot();
    if (snapshot.layout == core::Layout::Desk && !snapshot.desk_lift) {
        dispatch(core::command::SetLayout{core::Layout::Spotlight});
    }
    dispatch(command);
}

void StageEngine::observe(const ActivitySignal& signal) { dispatch(toCore(signal)); }

void StageEngine::setNeverShare(const intent::SetNeverShare& intent) {
    dispatch(core::command::SetNeverShare{intent.display.raw, intent.neverShare});
    // Saved at once rather than after persistDelay, so a quit right after cannot lose the mark.
    if (persistsState) saveState();
}

void StageEngine::toggleLive() {
    switch (m_core->snapshot().air) {
        case core::Air::Slate:
            // A second toggle while waiting for the first picture calls the wait off instead of
            // asking again.
            if (m_goesLiveWhenShown) return cancelGoingLive("going live was called off");
            return goLive();
        case core::Air::Live:
        case core::Air::Hold: return dispatch(core::command::GoToSlate{});
        case core::Air::Panic: return refuse("the Stage is in Panic; restore it first");
    }
}

void StageEngine::requestPermission() {
    if (m_permission->status() == PermissionState::denied) {
        m_permission->openSystemSettings();
    } else {
        m_permission->request();
    }
    refreshPermission();
}

void StageEngine::passToShell(const UserIntent& intent) {
    if (onInterfaceIntent) onInterfaceIntent(intent);
}

// Answers at most once: m_answering is emptied before the call. A later answer finds nothing, and
// so does one after waitForPicture has taken the answer.
void StageEngine::answer(IntentOutcome outcome) {
    if (const IntentAnswer answering = std::exchange(m_answering, nullptr)) answering(outcome);
}

void StageEngine::waitForPicture(std::optional<SinkKind> output, bool goesLive) {
    if (goesLive) m_goesLiveWhenShown = true;
    // The wait takes over the answer, so handle's closing answer({}) finds none. The intent is
    // answered later by pictureReached, cancelGoingLive or refuseStoppedWaits.
    m_pictureWaits.push_back({output, goesLive, std::exchange(m_answering, nullptr)});
    m_needsRender = true;
    refreshRoutes();
}

// A stopped engine is on its way out with the application: nothing it still
// hears starts an output, the frame clock or a timer again.
void StageEngine::handle(const UserIntent& intent) { handle(intent, nullptr); }

void StageEngine::handle(const UserIntent& intent, IntentAnswer answering) {
    // The outer answer is saved and put back, so an intent handled while another is being handled
    // answers only itself.
    const IntentAnswer outer = std::exchange(m_answering, std::move(answering));
    if (m_isStopped) {
        refuse("Zoriva is quitting");
    } else {
        apply(intent);
        // Success, unless apply already answered or a wait took the answer.
        answer({});
    }
    m_answering = outer;
}

void StageEngine::apply(const UserIntent& intent) {
    using namespace core::command;
    std::visit(
        Overloaded{
            [&](const intent::Spotlight& i) { spotlightManually(Spotlight{i.display.raw}); },
            [&](const intent::SpotlightNumber& i) { spotlightManually(toCore(i)); },
            [&](const intent::SetSpotlightLocked& i) { dispatch(LockSpotlight{i.locked}); },
            [&](const intent::AdjustSpotlightSize& i) { dispatch(toCore(i)); },
            [&](const intent::SetShared& i) { dispatch(SetShared{i.display.raw, i.shared}); },
            [&](const intent::ToggleSharedNumber& i) { dispatch(toCore(i)); },
            [&](const intent::SetLayout& i) { dispatch(SetLayout{toCore(i.layout)}); },
            [&](const intent::SetLens& i) { dispatch(SetLens{toCore(i.lens)}); },
            [&](const intent::SetFollow& i) { dispatch(SetFollow{toCore(i.follow)}); },
            [&](const intent::SetDeskLift& i) { dispatch(SetDeskLift{i.enabled}); },
            [&](const intent::SetBlank& i) { dispatch(SetBlank{i.display.raw, i.blank}); },
            [&](const intent::SetNeverShare& i) { setNeverShare(i); },
            [&](const intent::SetHold& i) { dispatch(SetHold{i.hold}); },
            [&](const intent::RecallScene& i) { dispatch(toCore(i)); },
            [&](const intent::SaveScene& i) { dispatch(toCore(i)); },
            [&](const intent::SetCanvas& i) { setCanvas(i.size); },
            [&](const intent::SetRoute& i) { routeIntent(i); },
            [&](const intent::SpotlightUnderCursor&) { spotlightUnderCursor(); },
            [&](const intent::SpotlightPrevious&) { dispatch(SpotlightPrevious{}); },
            [&](const intent::ToggleSpotlightLock&) {
                dispatch(LockSpotlight{!model.snapshot().isSpotlightLocked});
            },
            [&](const intent::LensToFrontWindow&) {
                const bool onWindow = std::holds_alternative<lens::Window>(model.snapshot().lens);
                // From any lens other than Window the lens goes to Window; from Window it goes
                // back to Auto.
                dispatch(SetLens{toCore(onWindow ? LensSetting{lens::Auto{}} : LensSetting{lens::Window{}})});
            },
            [&](const intent::StepLensZoom&) { dispatch(StepLensZoom{}); },
            [&](const intent::ToggleFollow&) {
                const bool off = model.snapshot().follow == FollowKind::off;
                // Off becomes Actions; any other follow becomes Off.
                dispatch(SetFollow{off ? core::Follow::Actions : core::Follow::Off});
            },
            [&](const intent::ToggleDeskLift&) { dispatch(SetDeskLift{!m_core->snapshot().desk_lift}); },
            [&](const intent::BlankUnderCursor&) { blankUnderCursor(); },
            [&](const intent::MarkFrontWindowPrivate&) { markFrontWindowPrivate(); },
            [&](const intent::Panic&) {
                cancelGoingLive("Panic was pressed");
                // Pending goLive waits are refused before Panic goes to the core, so none can go
                // live after it.
                dispatch(Panic{});
                // The blank goes out now, not with the next tick of the frame clock.
                if (isAnyOutputRunning()) step();
            },
            [&](const intent::RestoreFromPanic&) { dispatch(RestoreFromPanic{}); },
            [&](const intent::GoLive&) { goLive(); },
            [&](const intent::GoToSlate&) {
                cancelGoingLive("going back to the slate was asked for");
                dispatch(GoToSlate{});
            },
            [&](const intent::ToggleLive&) { toggleLive(); },
            [&](const intent::ToggleHold&) {
                // From Hold this sends SetHold false; from any other air, SetHold true.
                dispatch(SetHold{m_core->snapshot().air != core::Air::Hold});
            },
            [&](const intent::RequestScreenRecordingPermission&) { requestPermission(); },
            [&](const intent::OpenScreenRecordingSettings&) { m_permission->openSystemSettings(); },
            [&](const intent::ToggleHUD&) { passToShell(intent); },
            [&](const intent::OpenMainWindow&) { passToShell(intent); },
            [&](const intent::Quit&) { passToShell(intent); }},
        intent);
}

// The application's own virtual display is left out even before the
// topology has flagged it.
std::vector<DisplayDescriptor> StageEngine::sources(const std::vector<DisplayDescriptor>& displays) const {
    // Starts from shareable(displays), then drops any display the virtual display output calls its
    // own.
    std::vector<DisplayDescriptor> result = shareable(displays);
    std::erase_if(result, [&](const DisplayDescriptor& display) {
        return m_displaySink->isOwnDisplay(display.cgDisplayID);
    });
    return result;
}

// Empty while the virtual display output is stopped or has no display id.
std::set<std::uint32_t> StageEngine::virtualDisplayIDs() const {
    std::set<std::uint32_t> ids;
    if (m_displaySink->isRunning()) {
        if (const auto id = m_displaySink->cgDisplayID()) ids.insert(*id);
    }
    return ids;
}

void StageEngine::topologyChanged(const std::vector<DisplayDescriptor>& displays) {
    if (m_isStopped) return;
    m_displays = displays;
    model.setDisplays(displays);
    m_activity->update(displays);
    dispatch(setTopology(sources(displays)));
    // The frame clock is rebuilt on every topology, even an empty one, and resumes at once only if
    // an output runs.
    installDisplayLink();
    scheduleReconcile();
}

// The activity monitor's location already names a display. Otherwise the desktop pointer is
// matched to the first source display whose frame contains it. None when neither knows the pointer
// or it lies outside every source display.
std::optional<std::pair<DisplayID, Point>> StageEngine::currentCursor() {
    if (auto location = m_activity->cursorLocation()) return location;
    const auto pointer = m_desktop->pointerLocation();
    if (!pointer) return std::nullopt;
    for (const DisplayDescriptor& display : sources(m_displays)) {
        if (display.frame.contains(*pointer)) return std::pair(display.id, *pointer);
    }
    return std::nullopt;
}

std::optional<Rect> StageEngine::frontWindowFrameNow() { return m_desktop->frontWindowFrame(); }

void StageEngine::spotlightUnderCursor() {
    if (const auto cursor = currentCursor()) spotlightManually(core::command::Spotlight{cursor->first.raw});
}

void StageEngine::blankUnderCursor() {
    if (const auto cursor = currentCursor()) dispatch(core::command::SetBlank{cursor->first.raw, true});
}

// The display holding most of the front window is blanked. Without a front window, or with none of
// it on a source display, the display under the cursor is blanked. With neither, nothing changes.
void StageEngine::markFrontWindowPrivate() {
    std::optional<DisplayID> display;
    if (const auto frame = frontWindowFrameNow()) {
        if (const auto holder = StagePolicy::displayHolding(*frame, sources(m_displays))) {
            display = holder->id;
        }
    }
    if (!display) {
        if (const auto cursor = currentCursor()) display = cursor->first;
    }
    if (display) dispatch(core::command::SetBlank{display->raw, true});
}

bool StageEngine::isAnyOutputRunning() const {
    return m_displaySink->isRunning() || m_windowSink->isRunning();
}

// Null when neither sink has that kind.
StageSink* StageEngine::output(SinkKind kind) {
    if (m_displaySink->kind() == kind) return m_displaySink.get();
    if (m_windowSink->kind() == kind) return m_windowSink.get();
    return nullptr;
}

std::optional<std::string> StageEngine::startOutput(StageSink& sink, PixelSize canvas) {
    // Leaving m_carrying makes the output count as starting until its first picture is shown.
    m_carrying.erase(sink.kind());
    try {
        sink.start(canvas);
    } catch (const std::exception& error) {
        return error.what();
    }
    // Only a start that worked makes a new slate code.
    m_slateCode = SlateCode::make(m_random);
    return std::nullopt;
}

// LIVE shows only once viewers can see the picture: an output that is still
// starting makes going live wait for its first picture.
void StageEngine::goLive() {
    if (model.permission() != PermissionState::granted) {
        requestPermission();
        return refuse("Zoriva may not record the screen yet; it asked for permission");
    }
    if (m_core->snapshot().air == core::Air::Panic) return refuse("the Stage is in Panic; restore it first");
    std::optional<std::string> error;
    // With no output running, the virtual display is tried when available, otherwise the Stage
    // window.
    if (!isAnyOutputRunning()) {
        const bool virtualDisplay = !m_displaySink->unavailabilityReason();
        error = setRoute(virtualDisplay ? SinkKind::virtualDisplay : SinkKind::stageWindow, true);
    }
    if (!isAnyOutputRunning()) return refuse("no output could start: " + error.value_or("none is available"));
    // Outputs run but none has shown a picture yet, so the core goes live later, from
    // pictureReached.
    if (m_carrying.empty()) return waitForPicture(std::nullopt, true);
    dispatch(core::command::GoLive{});
}

void StageEngine::cancelGoingLive(std::string_view why) {
    // Only waits that go live are answered with `why`; waits for an output's first picture stay.
    if (!m_goesLiveWhenShown) return;
    m_goesLiveWhenShown = false;
    m_log->info("Not going live after all: {}", why);
    auto waits = std::exchange(m_pictureWaits, {});
    for (PictureWait& wait : waits) {
        if (!wait.goesLive) {
            m_pictureWaits.push_back(std::move(wait));
        } else if (wait.answer) {
            wait.answer({std::string(why)});
        }
    }
    refreshRoutes();
}

std::optional<std::string> StageEngine::setRoute(SinkKind kind, bool enabled) {
    StageSink* sink = output(kind);
    // A kind with no sink changes nothing and reports no error.
    if (!sink) return std::nullopt;
    std::optional<std::string> error;
    if (enabled && !sink->isRunning()) {
        error = startOutput(*sink, model.snapshot().canvas);
        if (error) m_log->error("Could not start {}: {}", rawValue(kind), *error);
    } else if (!enabled && sink->isRunning()) {
        m_lastOutputLoss = std::string(rawValue(kind)) + " was turned off";
        sink->stop();
    }
    // Runs even when the output was already in the asked state.
    routesChanged();
    return error;
}

// Turning an output on is answered once it shows the picture.
void StageEngine::routeIntent(const intent::SetRoute& route) {
    if (const auto error = setRoute(route.kind, route.enabled)) {
        return refuse("could not start " + std::string(rawValue(route.kind)) + ": " + *error);
    }
    StageSink* sink = output(route.kind);
    // An output that runs but has not shown a picture makes the intent wait. One already carrying
    // the picture is answered at once by handle.
    if (route.enabled && sink && sink->isRunning() && !m_carrying.contains(route.kind)) {
        waitForPicture(route.kind, false);
    }
}

// Outputs restart at the size the core accepted, so the picture fits them.
// Every one stops before any starts again: a start may take a while, and an
// output left running meanwhile would go on showing the old picture. One
// that cannot restart leaves the routes as if it had been stopped.
void StageEngine::setCanvas(PixelSize size) {
    dispatch(toCore(intent::SetCanvas{size}));
    const PixelSize canvas = model.snapshot().canvas;
    std::vector<StageSink*> restarting;
    for (StageSink* sink : {static_cast<StageSink*>(m_displaySink.get()),
                            static_cast<StageSink*>(m_windowSink.get())}) {
        if (sink->isRunning()) restarting.push_back(sink);
    }
    for (StageSink* sink : restarting) sink->stop();
    bool lostOutput = false;
    for (StageSink* sink : restarting) {
        // A returned error text means the output stayed off.
        if (startOutput(*sink, canvas)) {
            m_log->error("Could not restart {} at the new size", rawValue(sink->kind()));
            lostOutput = true;
        }
    }
    // routesChanged refreshes the routes and publishes itself, so only the other branch does both
    // here.
    if (lostOutput) {
        routesChanged();
    } else {
        refreshRoutes();
        // A restart made a new slate code.
        publishSnapshot();
    }
}

void StageEngine::routesChanged() {
    // The topology learns which display is the application's own before it reads the displays
    // again.
    m_topology->markVirtual(virtualDisplayIDs());
    m_topology->refresh();
    if (isAnyOutputRunning()) {
        // Activity monitoring starts with the first running output, and the current cursor goes to
        // the core at once, so following has a position before the pointer moves.
        if (!m_activity->isRunning()) {
            m_activity->start(m_displays);
            if (const auto cursor = m_activity->cursorLocation()) {
                dispatch(core::command::Cursor{cursor->first.raw, cursor->second.x, cursor->second.y});
            }
        }
    } else {
        // With no output left, the clock stops, Live or Hold return to the slate, and frames,
        // caches, the preview and the last picture are dropped, so the next start shows nothing
        // old.
        pauseDisplayLink();
        m_activity->stop();
        const core::Air air = m_core->snapshot().air;
        if (air == core::Air::Live || air == core::Air::Hold) dispatch(core::command::GoToSlate{});
        model.preview().clear();
        if (m_program) m_program->purgeCaches();
        if (m_rehearsal) m_rehearsal->purgeCaches();
        forgetFrames();
        m_renderFailures.succeeded();
        m_audience.reset();
    }
    // Kinds of outputs no longer running leave both sets.
    std::erase_if(m_carrying, [&](SinkKind kind) { return !output(kind)->isRunning(); });
    std::erase_if(m_restarted, [&](SinkKind kind) { return !output(kind)->isRunning(); });
    refuseStoppedWaits();
    refreshRoutes();
    // Whether an output runs decides if the slate code is shown.
    publishSnapshot();
    m_needsRender = true;
    scheduleReconcile();
    if (isAnyOutputRunning()) unpauseDisplayLink();
}

void StageEngine::refreshRoutes() {
    const auto unavailable = m_displaySink->unavailabilityReason();
    // A running output that has not shown the latest picture is reported as starting.
    const auto starting = [&](const StageSink& sink) { return sink.isRunning() && !m_carrying.contains(sink.kind()); };
    model.setRoutes({
        {.kind = SinkKind::virtualDisplay,
         .isAvailable = !unavailable,
         .isRunning = m_displaySink->isRunning(),
         .detail = unavailable,
         .isStarting = starting(*m_displaySink)},
        {.kind = SinkKind::stageWindow,
         .isAvailable = true,
         .isRunning = m_windowSink->isRunning(),
         .detail = {},
         .isStarting = starting(*m_windowSink)},
    });
}

void StageEngine::virtualDisplayInterrupted(VirtualDisplayInterruption interruption) {
    m_log->error("Virtual display stopped: {}", rawValue(interruption));
    m_lastOutputLoss = "the virtual display stopped (" + std::string(rawValue(interruption)) + ")";
    routesChanged();
}

// Called by an output between presents; the frame step presents again.
void StageEngine::showingChanged() {
    m_showsAgain = true;
    m_needsRender = true;
    if (isAnyOutputRunning()) unpauseDisplayLink();
}

// A preview nobody watched holds a stale picture, if any.
void StageEngine::previewWatched() {
    m_needsRender = true;
    if (isAnyOutputRunning()) unpauseDisplayLink();
}

void StageEngine::pictureReached(SinkKind kind) {
    m_log->info("{} shows the Stage", rawValue(kind));
    // GoLive reaches the core before any wait is answered, so an answered goLive finds the Stage
    // live.
    if (std::exchange(m_goesLiveWhenShown, false)) dispatch(core::command::GoLive{});
    auto waits = std::exchange(m_pictureWaits, {});
    for (PictureWait& wait : waits) {
        // A wait for another output stays. A wait for this output, or for any output, is answered
        // with success.
        if (wait.output && *wait.output != kind) {
            m_pictureWaits.push_back(std::move(wait));
        } else if (wait.answer) {
            wait.answer({});
        }
    }
    refreshRoutes();
}

void StageEngine::refuseStoppedWaits() {
    const auto ended = [&](const PictureWait& wait) {
        // A wait for one output ends when that output stops; a wait for any output ends only when
        // none runs.
        return wait.output ? !output(*wait.output)->isRunning() : !isAnyOutputRunning();
    };
    if (!isAnyOutputRunning()) m_goesLiveWhenShown = false;
    auto waits = std::exchange(m_pictureWaits, {});
    for (PictureWait& wait : waits) {
        if (!ended(wait)) {
            m_pictureWaits.push_back(std::move(wait));
        } else if (wait.answer) {
            // Without a recorded reason, a general one is given.
            wait.answer({m_lastOutputLoss.empty() ? std::string("the output stopped") : m_lastOutputLoss});
        }
    }
}

// Polls every 1.5 s while permission is not granted. A change to granted reconciles capture, which
// can now start, and ends the polling.
void StageEngine::refreshPermission() {
    const PermissionState status = m_permission->status();
    if (status != model.permission()) {
        model.setPermission(status);
        if (status == PermissionState::granted) scheduleReconcile();
    }
    if (status == PermissionState::granted) {
        cancel(m_permissionTimer);
    } else if (!m_permissionTimer && !m_isStopped) {
        m_permissionTimer = m_mainLoop.repeat(permissionPollInterval, weakly(&StageEngine::refreshPermission));
    }
}

void StageEngine::captureFailed(const DisplayID& display, const CaptureFailure& error) {
    m_log->error("Capture stopped for {}: {}", display.raw, description(error));
    refreshPermission();
    scheduleReconcile();
}

void StageEngine::scheduleReconcile() {
    cancel(m_reconcileTask);
    if (m_isStopped) return;
    m_reconcileTask = m_mainLoop.after(reconcileDelay, [weak = weak_from_this()] {
        const auto engine = weak.lock();
        if (!engine) return;
        engine->m_reconcileTask.reset();
        engine->reconcileCapture();
    });
}

void StageEngine::reconcileCapture() {
    // Recorded before the early return, so publishSnapshot does not keep rescheduling for marks
    // capture already has.
    m_reconciledNeverShare = neverShareDisplays(m_core->snapshot());
    if (model.permission() != PermissionState::granted || !isAnyOutputRunning()) {
        // Without permission or a running output, capture is asked to keep nothing.
        m_capture->reconcile({}, {});
        return;
    }
    // The displays are read afresh, with the virtual display flagged, rather than taken from
    // m_displays.
    const auto displays = sources(m_readDisplays(virtualDisplayIDs()));
    m_capture->reconcile(captureRequests(m_core->capture_needs(), displays, m_reconciledNeverShare), {});
}

void StageEngine::schedulePersist() { scheduleSave(persistDelay); }

void StageEngine::scheduleSave(double delay) {
    cancel(m_saveTask);
    if (m_isStopped) return;
    m_saveTask = m_mainLoop.after(delay, [weak = weak_from_this()] {
        const auto engine = weak.lock();
        if (!engine) return;
        engine->m_saveTask.reset();
        if (engine->persistsState) engine->saveState();
    });
}

// The store's answer from setString counts as the save's result.
void StageEngine::saveState() { saved(m_defaults.setString(stateKey, m_core->save_state())); }

// The store logs a failure; the presenter sees it until a save works again.
void StageEngine::saved(bool worked) {
    // Failures 1 to 12 each schedule a retry 5 s later. The 13th logs once and schedules nothing,
    // so saving waits for the next change. A working save resets the count to 0.
    m_failedSaves = worked ? 0 : m_failedSaves + 1;
    if (m_failedSaves > 0 && m_failedSaves <= saveRetries) {
        scheduleSave(saveRetryDelay);
    } else if (m_failedSaves == saveRetries + 1) {
        m_log->error("Saving the state failed {} times; the next change tries again", m_failedSaves);
    }
    publishNotices(m_core->snapshot());
}

void StageEngine::publishSnapshot() {
    const core::Snapshot published = m_core->snapshot();
    // Capture blacks out where never-share displays overlap the others, so a change of marks reaches it.
    if (neverShareDisplays(published) != m_reconciledNeverShare) scheduleReconcile();
    StageSnapshot snapshot = fromCore(published);
    switch (snapshot.air) {
        case AirState::slate:
            // The slate code is shown only while an output runs.
            if (isAnyOutputRunning()) snapshot.slateCode = m_slateCode;
            model.setLiveSince(std::nullopt);
            break;
        case AirState::live:
            // The live time is stamped only on entering Live, so republishing while live, or
            // holding, keeps it.
            if (model.snapshot().air != AirState::live) model.setLiveSince(m_mainLoop.now());
            break;
        case AirState::hold: break;
        case AirState::panic: model.setLiveSince(std::nullopt); break;
    }
    model.setSnapshot(std::move(snapshot));
    publishNotices(published);
}

void StageEngine::publishNotices(const core::Snapshot& published) {
    std::vector<StageNotice> notices;
    // The save notice stays as long as any save in a row has failed.
    if (m_failedSaves > 0) notices.push_back(StageNotice::saveFailed);
    if (published.never_share_unsure) notices.push_back(StageNotice::neverShareUnsure);
    model.setNotices(std::move(notices));
}

// The frame clock is a timer on the main loop and needs no screen: an empty
// display read must not leave Panic, blanking and the slate undrawn.
void StageEngine::installDisplayLink() {
    if (m_displayLink) cancel(m_displayLink->timer);
    m_displayLink.emplace();
    if (isAnyOutputRunning()) unpauseDisplayLink();
}

void StageEngine::pauseDisplayLink() {
    if (m_displayLink) cancel(m_displayLink->timer);
}

void StageEngine::unpauseDisplayLink() {
    if (!m_displayLink || m_displayLink->timer || m_isStopped) return;
    // Ticks every 1/30 s, about 33 ms, until paused.
    m_displayLink->timer = m_mainLoop.repeat(1 / framesPerSecond, weakly(&StageEngine::step));
}

void StageEngine::step() {
    if (!isAnyOutputRunning()) {
        pauseDisplayLink();
        return;
    }
    const core::RenderPlan plan = m_core->tick(m_mainLoop.now());
    absorb(m_core->drain_events());
    // Taken and cleared under the lock, so a frame arriving after this sets the flag for the next
    // tick.
    const bool framesArrived = [&] {
        const std::lock_guard lock(m_framesArrived->mutex);
        return std::exchange(m_framesArrived->value, false);
    }();
    // m_lastGeneration starts at UINT64_MAX and m_lastAir empty, so the first tick always counts
    // as a change.
    const bool pictureChanged = plan.generation != m_lastGeneration || m_lastAir != plan.air;
    const bool redraw = pictureChanged || plan.animating || m_needsRender;
    if (pictureChanged) {
        publishSnapshot();
    } else if (!framesArrived && !redraw) {
        return presentAgain();
    }
    // Entering Hold freezes the last live frames; any other air drops them.
    if (plan.air != core::Air::Hold) {
        m_heldFrames.clear();
    } else if (m_lastAir != core::Air::Hold) {
        m_heldFrames = m_lastLiveFrames;
    }
    m_lastGeneration = plan.generation;
    m_lastAir = plan.air;
    m_needsRender = false;
    render(plan, pictureChanged, redraw);
}

void StageEngine::render(const core::RenderPlan& plan, bool pictureChanged, bool redraw) {
    // Without the program compositor every draw takes the outputs off.
    if (!m_program) {
        failClosed("the compositor is unavailable");
        return;
    }
    switch (plan.air) {
        case core::Air::Slate: return renderSlate(plan, redraw);
        case core::Air::Live: {
            const auto picture = m_program->render(composition(plan, false));
            // Only a change of plan or air must replace the picture. Redraws for new frames may
            // fail up to 30 times in a row before the Stage goes off air.
            showAudience(picture, pictureChanged);
            showPreview(picture);
            break;
        }
        case core::Air::Hold: {
            // A held picture changes only with the plan, so new frames just present it again.
            if (!pictureChanged) return presentAgain();
            const auto picture = m_program->render(composition(plan, true));
            showAudience(picture, true);
            showPreview(picture);
            break;
        }
        case core::Air::Panic: {
            const auto picture = m_program->render(slateFrame(plan, slate::Panic{}));
            showAudience(picture, true);
            showPreview(picture);
            break;
        }
    }
}

// The slate changes only with the plan; frames that arrive meanwhile matter
// only to a preview someone watches.
void StageEngine::renderSlate(const core::RenderPlan& plan, bool redraw) {
    // The audience sees the slate from m_program, while a watched preview gets the live
    // composition from m_rehearsal.
    if (redraw) {
        showAudience(m_program->render(slateFrame(plan, slate::Ready{m_slateCode})), true);
    } else {
        presentAgain();
    }
    if (m_rehearsal && isAnyOutputRunning() && model.preview().isWatched()) {
        showPreview(m_rehearsal->render(composition(plan, false)));
    }
}

// Every frame used stays alive for the last few renders, while the GPU may
// still read its surface.
RenderFrame StageEngine::composition(const core::RenderPlan& plan, bool held) {
    // One frame is kept per display. The deque keeps the last three renders' frames: the fourth
    // render releases the first's.
    std::map<DisplayID, CapturedFrame> used;
    const auto surfaces = [&](const DisplayID& display) -> std::shared_ptr<Surface> {
        std::optional<CapturedFrame> frame;
        if (held) {
            if (const auto found = m_heldFrames.find(display); found != m_heldFrames.end()) frame = found->second;
        } else {
            frame = m_capture->latestFrame(display);
        }
        if (!frame) return nullptr;
        used.insert_or_assign(display, *frame);
        return frame->surface;
    };
    RenderFrame frame = StagePicture::frame(plan, surfaces);
    std::vector<CapturedFrame> collection;
    collection.reserve(used.size());
    for (const auto& entry : used) collection.push_back(entry.second);
    m_framesInFlight.push_back(std::move(collection));
    if (m_framesInFlight.size() > framesInFlightLimit) m_framesInFlight.pop_front();
    // Held renders leave m_lastLiveFrames alone, so it keeps the frames last drawn live.
    if (!held) m_lastLiveFrames = std::move(used);
    return frame;
}

RenderFrame StageEngine::slateFrame(const core::RenderPlan& plan, RenderSlate slate) const {
    return {.canvas = {plan.canvas_width, plan.canvas_height},
            .background = ZRPalette::stage,
            .tiles = {},
            .slate = std::move(slate)};
}

void StageEngine::showAudience(const std::shared_ptr<Surface>& surface, bool mustReplace) {
    // A null surface means the draw failed; the outputs keep the last picture until the policy
    // gives up.
    if (!surface) {
        if (m_renderFailures.failed(mustReplace)) failClosed("the picture could not be drawn");
        return;
    }
    m_renderFailures.succeeded();
    m_audience = surface;
    // A replacing picture is presented once more on the next idle tick.
    m_confirmsAudience = mustReplace;
    m_showsAgain = false;
    bool lost = false;
    for (StageSink* sink : {static_cast<StageSink*>(m_displaySink.get()), static_cast<StageSink*>(m_windowSink.get())}) {
        if (sink->isRunning() && !deliver(*sink, surface)) lost = true;
    }
    if (!lost) return;
    routesChanged();
    const core::Air air = m_core->snapshot().air;
    // The Stage goes off air only when no output still carries the picture.
    if (m_carrying.empty() && (air == core::Air::Live || air == core::Air::Hold)) {
        m_log->critical("Taking the Stage off air: no output shows the picture");
        dispatch(core::command::GoToSlate{});
    }
}

bool StageEngine::deliver(StageSink& sink, const std::shared_ptr<Surface>& surface) {
    const SinkKind kind = sink.kind();
    PresentResult result = sink.present(surface);
    // insert succeeds only on the first failure since the output last showed a picture. So one
    // restart is tried, and a second failure before any picture takes the output off.
    if (result == PresentResult::failed && m_restarted.insert(kind).second) {
        m_log->error("{} could not show the picture; starting it again", rawValue(kind));
        sink.stop();
        if (const auto error = startOutput(sink, model.snapshot().canvas)) {
            m_log->error("Could not start {} again: {}", rawValue(kind), *error);
        } else {
            result = sink.present(surface);
        }
    }
    switch (result) {
        case PresentResult::shown:
            m_restarted.erase(kind);
            if (m_carrying.insert(kind).second) pictureReached(kind);
            return true;
        // Not shown yet: the output counts as starting again until a present is shown.
        case PresentResult::waiting:
            if (m_carrying.erase(kind) > 0) refreshRoutes();
            return true;
        case PresentResult::failed: break;
    }
    m_log->critical("Took {} off: it cannot show the picture", rawValue(kind));
    m_lastOutputLoss = std::string(rawValue(kind)) + " could not show the picture";
    if (sink.isRunning()) sink.stop();
    m_carrying.erase(kind);
    return false;
}

// Nothing new to draw: an output whose showing changed gets the picture
// again, and a picture that replaced another is presented once more, which
// tells whether the first present reached the screen.
void StageEngine::presentAgain() {
    // A showing change presents as a replacement. Otherwise a confirming present is sent once,
    // since showAudience with mustReplace false clears m_confirmsAudience.
    if (!m_audience) return;
    if (m_showsAgain) return showAudience(m_audience, true);
    if (m_confirmsAudience) showAudience(m_audience, false);
}

// A picture that could not be drawn leaves the preview as it was; so does
// one drawn after the Stage went off air.
void StageEngine::showPreview(const std::shared_ptr<Surface>& surface) {
    // Skips failed draws and any picture drawn after every output stopped.
    if (surface && isAnyOutputRunning()) model.preview().present(surface);
}

void StageEngine::failClosed(std::string_view reason) {
    if (!isAnyOutputRunning()) return;
    m_log->critical("Taking the Stage off air: {}", reason);
    if (m_displaySink->isRunning()) m_displaySink->stop();
    if (m_windowSink->isRunning()) m_windowSink->stop();
    // Reset so the next start counts failures from zero.
    m_renderFailures.succeeded();
    routesChanged();
}

void StageEngine::forgetFrames() {
    m_framesInFlight.clear();
    m_lastLiveFrames.clear();
    m_heldFrames.clear();
}

void StageEngine::cancel(std::optional<Scheduler::TimerID>& timer) {
    if (timer) m_mainLoop.cancel(*timer);
    timer.reset();
}

}  // namespace zoriva
