// Fakes of every service the Stage engine owns, all synchronous and on the
// test's virtual time, and a harness that builds an engine over them.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "zoriva/capture/CapturePermission.hpp"
#include "zoriva/capture/DisplayCapture.hpp"
#include "zoriva/control/Desktop.hpp"
#include "zoriva/control/testing/FakeActivityEnvironment.hpp"
#include "zoriva/control/testing/FakeHotkeySystem.hpp"
#include "zoriva/engine/StageEngine.hpp"
#include "zoriva/foundation/ManualScheduler.hpp"
#include "zoriva/foundation/MemorySettingsStore.hpp"
#include "zoriva/render/Compositor.hpp"
#include "zoriva/sinks/StageWindowOutput.hpp"
#include "zoriva/sinks/VirtualDisplayOutput.hpp"
#include "zoriva/topology/testing/QuietNotifications.hpp"

namespace zoriva::testing {

// Keeps the latest frame of each display, as the frame store does, and
// remembers every surface it ever made so tests can look for leaks and tell
// whose pixels a picture shows. Frames and errors may come from any thread.
class FakeCapture final : public DisplayCapture {
public:
    std::vector<std::vector<CaptureRequest>> reconciles;
    int stopAllCount = 0;

    void setOnFrame(CaptureCoordinator::OnFrame onFrame) override { m_onFrame = std::move(onFrame); }
    void setOnStreamError(CaptureCoordinator::OnStreamError onStreamError) override {
        m_onStreamError = std::move(onStreamError);
    }
    CaptureCoordinator::Task reconcile(const std::vector<CaptureRequest>& requests,
                                       const std::vector<std::string>&) override;
    CaptureCoordinator::Task stopAll() override;
    std::optional<CapturedFrame> latestFrame(const DisplayID& display) const override;

    // Stores a new frame of `display` and reports it.
    CapturedFrame deliver(const DisplayID& display);
    void failStream(const DisplayID& display, const CaptureFailure& failure);
    // Surfaces still marked in use that the store does not hold.
    int surfacesInUseOutsideStore() const;
    // The display `surface` was captured from; none for a surface not made here.
    std::optional<DisplayID> displayOf(const Surface& surface) const;

private:
    CaptureCoordinator::OnFrame m_onFrame;
    CaptureCoordinator::OnStreamError m_onStreamError;
    mutable std::mutex m_mutex;  // guards the members below
    std::map<DisplayID, CapturedFrame> m_latest;
    std::map<DisplayID, std::uint64_t> m_sequences;
    std::vector<std::weak_ptr<Surface>> m_made;
    std::map<Surface::ID, DisplayID> m_origins;
};

class FakePermission final : public CapturePermission {
public:
    PermissionState state = PermissionState::granted;
    PermissionState afterRequest = PermissionState::granted;
    int requests = 0;
    int settingsOpened = 0;

    PermissionState status() override { return state; }
    bool request() override {
        ++requests;
        state = afterRequest;
        return state == PermissionState::granted;
    }
    void openSystemSettings() override { ++settingsOpened; }
};

// What both compositors drew, shared so the test sees them after the engine took them.
struct FakeGPU {
    struct Draw {
        std::string compositor;
        RenderFrame frame;
        std::shared_ptr<Surface> picture;  // null when the draw failed
    };
    std::deque<Draw> draws;  // the latest `drawsKept`
    std::size_t drawsKept = SIZE_MAX;
    std::int64_t drawCount = 0;
    bool failing = false;
    int purges = 0;
    std::optional<std::string> creationError;

    std::vector<Draw> drawsBy(const std::string& compositor) const;
};

// A picture that remembers the frame it was drawn from, so a test can tell
// what the viewers of an output saw.
class FakePicture final : public Surface {
public:
    explicit FakePicture(RenderFrame frame);
    const RenderFrame frame;
};

// The frame `picture` was drawn from; it must come from a FakeCompositor.
const RenderFrame& drawnFrame(const std::shared_ptr<Surface>& picture);

class FakeCompositor final : public Compositor {
public:
    FakeCompositor(std::shared_ptr<FakeGPU> gpu, std::string name) : m_gpu(std::move(gpu)), m_name(std::move(name)) {}
    std::shared_ptr<Surface> render(const RenderFrame& frame) override;
    void purgeCaches() override { ++m_gpu->purges; }

private:
    std::shared_ptr<FakeGPU> m_gpu;
    std::string m_name;
};

// Starts and stops of both outputs in the order they happened, as
// "start virtualDisplay", "stop stageWindow" and so on.
using OutputJournal = std::vector<std::string>;

// The state both fake outputs share.
struct FakeOutputState {
    bool running = false;
    std::optional<std::string> startError;
    std::vector<PixelSize> starts;
    int stops = 0;
    // The pictures viewers were shown, in order: a failed or waiting present adds none.
    std::vector<std::shared_ptr<Surface>> presented;
    std::shared_ptr<OutputJournal> journal;
    // What a present comes to, given how many this start saw before it; shown when unset.
    std::function<PresentResult(int)> outcome;
    int presentsSinceStart = 0;

    // The picture viewers see now: none once stopped.
    std::shared_ptr<Surface> seen() const { return running && !presented.empty() ? presented.back() : nullptr; }
    PresentResult present(const std::shared_ptr<Surface>& surface);
};

class FakeVirtualDisplay final : public VirtualDisplayOutput {
public:
    static constexpr std::uint32_t ownDisplayID = 99;

    FakeOutputState state;
    std::optional<std::string> unavailable;

    SinkKind kind() const override { return SinkKind::virtualDisplay; }
    bool isRunning() const override { return state.running; }
    PresentResult present(const std::shared_ptr<Surface>& surface) override { return state.present(surface); }
    void start(PixelSize canvas) override;
    void stop() override;
    std::optional<std::string> unavailabilityReason() const override { return unavailable; }
    std::optional<std::uint32_t> cgDisplayID() const override;
    bool isOwnDisplay(std::uint32_t id) const override { return id == ownDisplayID; }

    void interrupt(VirtualDisplayInterruption interruption);
};

class FakeStageWindow final : public StageWindowOutput {
public:
    FakeOutputState state;

    SinkKind kind() const override { return SinkKind::stageWindow; }
    bool isRunning() const override { return state.running; }
    PresentResult present(const std::shared_ptr<Surface>& surface) override { return state.present(surface); }
    void start(PixelSize canvas) override;
    void stop() override;

    void close();
};

class FakeDesktop final : public Desktop {
public:
    std::optional<Point> pointer;
    std::optional<Rect> frontWindow;

    std::optional<Point> pointerLocation() override { return pointer; }
    std::optional<Rect> frontWindowFrame() override { return frontWindow; }
};

DisplayDescriptor display(const std::string& id, std::uint32_t number, Rect frame, bool isMain = false);

// A settings store over a disk that can be made to refuse writes: a refused
// change stays in the store and reaches `disk` with the next write that works.
class FakeSettingsStore final : public SettingsStore {
public:
    MemorySettingsStore disk;  // what the next run would read
    bool refusesWrites = false;
    int writes = 0;  // attempted, refused ones included

    std::optional<std::string> string(std::string_view key) const override { return m_held.string(key); }
    std::optional<bool> boolean(std::string_view key) const override { return m_held.boolean(key); }
    bool setString(std::string_view key, std::string value) override {
        (void)m_held.setString(key, std::move(value));
        return write();
    }
    bool setBoolean(std::string_view key, bool value) override {
        (void)m_held.setBoolean(key, value);
        return write();
    }

private:
    bool write() {
        ++writes;
        if (!refusesWrites) disk = m_held;
        return !refusesWrites;
    }

    MemorySettingsStore m_held;
};

// An engine over fakes on a desk of two displays side by side, d1 (main) and
// d2. The fakes stay reachable through the raw pointers after the engine
// took them.
class EngineHarness {
public:
    EngineHarness();
    ~EngineHarness();

    ManualScheduler scheduler{100};
    FakeSettingsStore defaults;
    FakeActivityEnvironment environment{scheduler, FakeActivityEnvironment::Timing::delivered};
    FakeHotkeySystem hotkeySystem;
    QuietNotifications notifications;
    std::vector<DisplayDescriptor> desk;
    std::shared_ptr<FakeGPU> gpu = std::make_shared<FakeGPU>();

    std::shared_ptr<TopologyService> topology;
    FakeCapture* capture = nullptr;
    FakePermission* permission = nullptr;
    FakeVirtualDisplay* displaySink = nullptr;
    FakeStageWindow* windowSink = nullptr;
    FakeDesktop* desktop = nullptr;
    std::shared_ptr<OutputJournal> outputJournal = std::make_shared<OutputJournal>();
    std::vector<std::uint32_t> randomDraws;  // consumed first, then a counter
    std::shared_ptr<StageEngine> engine;

    // Makes the engine; the test may adjust the fakes before `start`.
    void make();
    void makeAndStart();
    // Runs every frame step due in the next frame interval.
    void frame() { scheduler.advance(1 / StageEngine::framesPerSecond); }
    // Goes live on the virtual display and lets the picture settle.
    void goLiveAndSettle();
    // Changes the desk and lets the topology read it.
    void setDesk(std::vector<DisplayDescriptor> displays);
    AirState air() const { return engine->model.snapshot().air; }

private:
    std::uint32_t m_counter = 0;
};

}  // namespace zoriva::testing
