// The application's main loop and the only place where the subsystems meet.
// It turns display changes, input activity, intents, capture frames and
// errors, and output interruptions into core commands; ticks the core from a
// 30 fps frame clock that runs only while an output runs; draws each plan
// with the latest frame of each display and hands the picture to the running
// outputs, starting an output again once when it cannot show a picture and
// taking it off when it still cannot; keeps capture matched to the core's needs (150 ms after the last
// change); saves the core's state (1 s after the last change, at once after
// a never-share change, again every 5 s for a minute while saving fails);
// and publishes what the interface shows into `model`.
//
// Main thread only, except the capture callbacks, which only raise a flag or
// hop to the main loop. Made with `make`: every hook holds the engine weakly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <spdlog/logger.h>

#include "zoriva/capture/CapturePermission.hpp"
#include "zoriva/capture/DisplayCapture.hpp"
#include "zoriva/control/ActivityMonitor.hpp"
#include "zoriva/control/Desktop.hpp"
#include "zoriva/control/HotkeyCenter.hpp"
#include "zoriva/core/core.hpp"
#include "zoriva/engine/RenderFailurePolicy.hpp"
#include "zoriva/engine/SlateCode.hpp"
#include "zoriva/engine/StageHotkeys.hpp"
#include "zoriva/foundation/IntentOutcome.hpp"
#include "zoriva/foundation/Scheduler.hpp"
#include "zoriva/foundation/SettingsStore.hpp"
#include "zoriva/render/Compositor.hpp"
#include "zoriva/sinks/StageWindowOutput.hpp"
#include "zoriva/sinks/VirtualDisplayOutput.hpp"
#include "zoriva/topology/TopologyService.hpp"
#include "zoriva/ui/StageModel.hpp"

namespace zoriva {

class StageEngine : public std::enable_shared_from_this<StageEngine> {
public:
    // Everything the engine owns besides the core; none may be null.
    struct Services {
        std::shared_ptr<TopologyService> topology;
        // Reads the displays afresh without publishing, flagging those in the set as virtual.
        TopologyService::Reader readDisplays;
        std::unique_ptr<DisplayCapture> capture;
        std::unique_ptr<CapturePermission> permission;
        std::unique_ptr<HotkeyCenter> hotkeys;
        std::unique_ptr<ActivityMonitor> activity;
        std::unique_ptr<StageWindowOutput> windowSink;
        std::unique_ptr<VirtualDisplayOutput> displaySink;
        std::unique_ptr<Desktop> desktop;
        // Throws Compositor::CreationError when no compositor can be made.
        std::function<std::unique_ptr<Compositor>()> makeCompositor;
        SlateCode::RandomSource random = SlateCode::systemRandom();
    };

    static constexpr std::string_view stateKey = "core.state.v1";
    static constexpr double reconcileDelay = 0.15;         // seconds after the last need change
    static constexpr double persistDelay = 1.0;            // seconds after the last change
    static constexpr double saveRetryDelay = 5.0;          // seconds after a failed save
    static constexpr int saveRetries = 12;                 // then only the next change tries again
    static constexpr double permissionPollInterval = 1.5;  // seconds
    static constexpr double framesPerSecond = 30;
    static constexpr std::size_t framesInFlightLimit = 3;  // renders whose frames stay alive

    // `mainLoop` and `defaults` must outlive the engine.
    static std::shared_ptr<StageEngine> make(Scheduler& mainLoop, SettingsStore& defaults,
                                             Services services);
    ~StageEngine();
    StageEngine(const StageEngine&) = delete;
    StageEngine& operator=(const StageEngine&) = delete;

    StageModel model;
    // When false the core state is neither restored nor saved.
    bool persistsState = true;
    // Receives the intents the engine leaves to the application shell.
    std::function<void(const UserIntent&)> onInterfaceIntent;

    void start();
    // For good: stops the outputs, capture and every service and saves the
    // state; afterwards intents and display changes are ignored.
    void stop();
    void handle(const UserIntent& intent);
    // Answers once: at once, or for an intent that waits for an output's
    // first picture (goLive while the only output is starting, turning an
    // output on) when that picture is shown or cannot be.
    void handle(const UserIntent& intent, IntentAnswer answer);

    // The hotkeys and the presenter's changes to them.
    StageHotkeys& hotkeys() { return m_stageHotkeys; }

    // Read-only views for diagnostics and tests.
    // Going live waits for a starting output's first picture.
    bool isGoingLive() const { return m_goesLiveWhenShown; }
    const core::Core& core() const { return *m_core; }
    const std::string& slateCode() const { return m_slateCode; }
    std::size_t framesInFlightCount() const { return m_framesInFlight.size(); }
    const std::map<DisplayID, CapturedFrame>& heldFrames() const { return m_heldFrames; }
    bool isFrameClockRunning() const { return m_displayLink && m_displayLink->timer; }

private:
    // The stand-in for a display link: exists from the first topology on,
    // even an empty one, ticking only while unpaused.
    struct DisplayLink {
        std::optional<Scheduler::TimerID> timer;  // none while paused
    };
    // Written by capture's delivery threads, read and cleared by the frame step.
    struct FramesArrived {
        std::mutex mutex;  // guards `value`
        bool value = false;
    };
    // An intent answered once an output shows the picture: `output`, or any.
    struct PictureWait {
        std::optional<SinkKind> output;
        bool goesLive = false;
        IntentAnswer answer;
    };

    StageEngine(Scheduler& mainLoop, SettingsStore& defaults, Services services);

    // Runs `member` on the engine when it is still alive.
    template <typename... Arguments>
    auto weakly(void (StageEngine::*member)(Arguments...));

    // Commands and events.
    void dispatch(const core::Command& command);
    void absorb(const std::vector<core::Event>& events);
    void spotlightManually(const core::Command& command);
    void observe(const ActivitySignal& signal);
    void setNeverShare(const intent::SetNeverShare& intent);
    void toggleLive();
    void requestPermission();
    void passToShell(const UserIntent& intent);
    void apply(const UserIntent& intent);
    void routeIntent(const intent::SetRoute& route);
    // The answer of the intent being handled, which an arm may give or keep.
    void answer(IntentOutcome outcome);
    void refuse(std::string reason) { answer({std::move(reason)}); }
    void waitForPicture(std::optional<SinkKind> output, bool goesLive);

    // Start-up.
    void createCompositors();
    void restoreState();
    void installHooks();
    void registerHotkeys();
    void logStart();

    // The desk.
    std::vector<DisplayDescriptor> sources(const std::vector<DisplayDescriptor>& displays) const;
    std::set<std::uint32_t> virtualDisplayIDs() const;
    void topologyChanged(const std::vector<DisplayDescriptor>& displays);
    std::optional<std::pair<DisplayID, Point>> currentCursor();
    std::optional<Rect> frontWindowFrameNow();
    void spotlightUnderCursor();
    void blankUnderCursor();
    void markFrontWindowPrivate();

    // Outputs.
    bool isAnyOutputRunning() const;
    StageSink* output(SinkKind kind);
    // Starts `sink`; the error's text when it failed, else none (and a new slate code).
    std::optional<std::string> startOutput(StageSink& sink, PixelSize canvas);
    void goLive();
    void cancelGoingLive(std::string_view why);
    // The start error's text when an output could not be turned on.
    std::optional<std::string> setRoute(SinkKind kind, bool enabled);
    void setCanvas(PixelSize size);
    void routesChanged();
    void refreshRoutes();
    void virtualDisplayInterrupted(VirtualDisplayInterruption interruption);
    void previewWatched();
    void showingChanged();
    // Answers the waits an output's first picture ends, and goes live when asked.
    void pictureReached(SinkKind kind);
    // Refuses the waits for outputs no longer running.
    void refuseStoppedWaits();

    // Permission and capture.
    void refreshPermission();
    void captureFailed(const DisplayID& display, const CaptureFailure& error);
    void scheduleReconcile();
    void reconcileCapture();

    // Saving and publishing.
    void schedulePersist();
    void scheduleSave(double delay);
    void saveState();
    // Counts a save, whether the store answered at once or told later.
    void saved(bool worked);
    // Where the unreadable saved state `text` is kept: the first free key beside the state's.
    std::string keepAside(const std::string& text);
    void publishSnapshot();
    void publishNotices(const core::Snapshot& published);

    // The frame clock and drawing.
    void installDisplayLink();
    void pauseDisplayLink();
    void unpauseDisplayLink();
    void step();
    void render(const core::RenderPlan& plan, bool pictureChanged, bool redraw);
    void renderSlate(const core::RenderPlan& plan, bool redraw);
    RenderFrame composition(const core::RenderPlan& plan, bool held);
    RenderFrame slateFrame(const core::RenderPlan& plan, RenderSlate slate) const;
    void showAudience(const std::shared_ptr<Surface>& surface, bool mustReplace);
    // Presents to `sink`, starting it again once when it fails; false when it
    // had to be taken off.
    bool deliver(StageSink& sink, const std::shared_ptr<Surface>& surface);
    void presentAgain();
    void showPreview(const std::shared_ptr<Surface>& surface);
    void failClosed(std::string_view reason);
    void forgetFrames();
    void cancel(std::optional<Scheduler::TimerID>& timer);

    Scheduler& m_mainLoop;
    SettingsStore& m_defaults;
    std::shared_ptr<spdlog::logger> m_log;
    std::shared_ptr<core::Core> m_core = std::make_shared<core::Core>();
    std::shared_ptr<TopologyService> m_topology;
    TopologyService::Reader m_readDisplays;
    std::unique_ptr<DisplayCapture> m_capture;
    std::unique_ptr<CapturePermission> m_permission;
    std::unique_ptr<HotkeyCenter> m_hotkeys;
    StageHotkeys m_stageHotkeys;
    std::unique_ptr<ActivityMonitor> m_activity;
    std::unique_ptr<StageWindowOutput> m_windowSink;
    std::unique_ptr<VirtualDisplayOutput> m_displaySink;
    std::unique_ptr<Desktop> m_desktop;
    std::function<std::unique_ptr<Compositor>()> m_makeCompositor;
    SlateCode::RandomSource m_random;
    std::unique_ptr<Compositor> m_program;
    std::unique_ptr<Compositor> m_rehearsal;
    std::optional<DisplayLink> m_displayLink;
    std::vector<DisplayDescriptor> m_displays;
    std::uint64_t m_lastGeneration = UINT64_MAX;
    std::optional<core::Air> m_lastAir;
    bool m_needsRender = true;
    std::string m_slateCode;
    std::optional<Scheduler::TimerID> m_reconcileTask;
    std::set<std::string> m_reconciledNeverShare;  // the never-share displays capture last heard of
    std::optional<Scheduler::TimerID> m_saveTask;
    int m_failedSaves = 0;  // in a row; none since the last save that worked
    std::optional<Scheduler::TimerID> m_permissionTimer;
    std::shared_ptr<FramesArrived> m_framesArrived = std::make_shared<FramesArrived>();
    std::deque<std::vector<CapturedFrame>> m_framesInFlight;
    std::map<DisplayID, CapturedFrame> m_lastLiveFrames;
    std::map<DisplayID, CapturedFrame> m_heldFrames;
    RenderFailurePolicy m_renderFailures;
    std::set<SinkKind> m_carrying;   // outputs whose latest present was shown
    std::set<SinkKind> m_restarted;  // started again after a failed present, not shown since
    std::shared_ptr<Surface> m_audience;  // the picture last handed to the outputs
    // The last picture replaced another: presenting it once more tells
    // whether the first present reached the screen.
    bool m_confirmsAudience = false;
    bool m_showsAgain = false;  // an output's showing changed
    bool m_goesLiveWhenShown = false;
    std::vector<PictureWait> m_pictureWaits;
    std::string m_lastOutputLoss;  // why an output stopped last, for the waits it ends
    IntentAnswer m_answering;
    bool m_isStopped = false;  // set by `stop`, for good
};

}  // namespace zoriva
