/*
 * Implements the engine test fakes and the harness that wires them into a real StageEngine on a
 * manual scheduler. The fake capture stores each display's latest frame and tracks every surface
 * it made. Fake compositors record their draws on a shared fake GPU. Both fake outputs share
 * start, stop and present bookkeeping through one state type. The harness keeps raw pointers to
 * the fakes before moving ownership into the engine's services, so tests can still drive and
 * inspect them. Tasks from the fake capture are already complete, so nothing waiting on them
 * blocks.
 */
#include "EngineFakes.hpp"

#include <future>

#include "zoriva/foundation/MemorySurface.hpp"

namespace zoriva::testing {

namespace {

CaptureCoordinator::Task done() {
    // The promise is fulfilled before its future is shared, so every copy of the task is already
    // ready.
    std::promise<void> promise;
    promise.set_value();
    return promise.get_future().share();
}

void start(FakeOutputState& state, SinkKind kind, PixelSize canvas) {
    // The journal entry is written before a configured start error is thrown, so a failed start
    // still shows in the journal while the running flag and the starts list stay unchanged.
    if (state.journal) state.journal->push_back("start " + std::string(rawValue(kind)));
    if (state.startError) throw std::runtime_error(*state.startError);
    state.starts.push_back(canvas);
    state.running = true;
    // Resets the count handed to outcome, so each start begins a new series of presents at index
    // 0.
    state.presentsSinceStart = 0;
}

void stop(FakeOutputState& state, SinkKind kind) {
    if (state.journal) state.journal->push_back("stop " + std::string(rawValue(kind)));
    state.running = false;
    ++state.stops;
}

}  // namespace

PresentResult FakeOutputState::present(const std::shared_ptr<Surface>& surface) {
    // outcome gets how many presents this start saw before this one. For example, an outcome that
    // shows only from index 2 on keeps the first two presents out of presented.
    const PresentResult result = outcome ? outcome(presentsSinceStart) : PresentResult::shown;
    // The counter rises whatever the result, so refused presents still advance the index.
    ++presentsSinceStart;
    if (result == PresentResult::shown) presented.push_back(surface);
    return result;
}

CaptureCoordinator::Task FakeCapture::reconcile(const std::vector<CaptureRequest>& requests,
                                                const std::vector<std::string>&) {
    reconciles.push_back(requests);
    return done();
}

CaptureCoordinator::Task FakeCapture::stopAll() {
    ++stopAllCount;
    return done();
}

std::optional<CapturedFrame> FakeCapture::latestFrame(const DisplayID& display) const {
    const std::lock_guard lock(m_mutex);
    const auto found = m_latest.find(display);
    if (found == m_latest.end()) return std::nullopt;
    return found->second;
}

CapturedFrame FakeCapture::deliver(const DisplayID& display) {
    auto surface = MemorySurface::make(4, 4);
    // The mutex is held only while the stores change. The frame callback runs after it is
    // released, so the callback can call latestFrame on this non-recursive mutex without deadlock.
    const CapturedFrame frame = [&] {
        const std::lock_guard lock(m_mutex);
        m_made.push_back(surface);
        m_origins.insert_or_assign(surface->id(), display);
        // Sequences count per display starting at 1, because the map's default of 0 is
        // pre-incremented.
        CapturedFrame made(display, surface, {4, 4}, 0, ++m_sequences[display]);
        m_latest.insert_or_assign(display, made);
        return made;
    }();
    if (m_onFrame) m_onFrame(display);
    return frame;
}

void FakeCapture::failStream(const DisplayID& display, const CaptureFailure& failure) {
    if (m_onStreamError) m_onStreamError(display, failure);
}

int FakeCapture::surfacesInUseOutsideStore() const {
    const std::lock_guard lock(m_mutex);
    std::set<const Surface*> stored;
    // Surfaces held by the latest stored frames are left out of the count.
    for (const auto& entry : m_latest) stored.insert(entry.second.surface.get());
    int inUse = 0;
    for (const auto& made : m_made) {
        // Surfaces that were already freed fail to lock and are not counted.
        const auto surface = made.lock();
        if (surface && surface->isInUse() && !stored.contains(surface.get())) ++inUse;
    }
    return inUse;
}

std::optional<DisplayID> FakeCapture::displayOf(const Surface& surface) const {
    const std::lock_guard lock(m_mutex);
    const auto found = m_origins.find(surface.id());
    if (found == m_origins.end()) return std::nullopt;
    return found->second;
}

FakePicture::FakePicture(RenderFrame drawn)
    : Surface(drawn.canvas.width / 480, drawn.canvas.height / 480, PixelFormat::bgra8), frame(std::move(drawn)) {}

const RenderFrame& drawnFrame(const std::shared_ptr<Surface>& picture) {
    // The reference dynamic_cast throws std::bad_cast when the picture did not come from a
    // FakeCompositor.
    return dynamic_cast<const FakePicture&>(*picture).frame;
}

std::vector<FakeGPU::Draw> FakeGPU::drawsBy(const std::string& compositor) const {
    std::vector<Draw> result;
    for (const Draw& draw : draws) {
        if (draw.compositor == compositor) result.push_back(draw);
    }
    return result;
}

std::shared_ptr<Surface> FakeCompositor::render(const RenderFrame& frame) {
    std::shared_ptr<Surface> picture;
    // A failing GPU still records the draw, with a null picture, and still counts it.
    if (!m_gpu->failing) picture = std::make_shared<FakePicture>(frame);
    m_gpu->draws.push_back({m_name, frame, picture});
    // Trims from the front so that only the latest drawsKept draws stay.
    if (m_gpu->draws.size() > m_gpu->drawsKept) m_gpu->draws.pop_front();
    ++m_gpu->drawCount;
    return picture;
}

void FakeVirtualDisplay::start(PixelSize canvas) { testing::start(state, kind(), canvas); }
void FakeVirtualDisplay::stop() { testing::stop(state, kind()); }

std::optional<std::uint32_t> FakeVirtualDisplay::cgDisplayID() const {
    // The own display ID exists only while the sink is running, just as the harness's display
    // reader lists the own display only then.
    if (!state.running) return std::nullopt;
    return ownDisplayID;
}

void FakeVirtualDisplay::interrupt(VirtualDisplayInterruption interruption) {
    // Marks the output stopped before the handler runs, so the handler already sees it stopped.
    state.running = false;
    if (onInterruption) onInterruption(interruption);
}

void FakeStageWindow::start(PixelSize canvas) { testing::start(state, kind(), canvas); }
void FakeStageWindow::stop() { testing::stop(state, kind()); }

void FakeStageWindow::close() {
    // Marks the window stopped before the handler runs, so the handler already sees it stopped.
    state.running = false;
    if (onClose) onClose();
}

DisplayDescriptor display(const std::string& id, std::uint32_t number, Rect frame, bool isMain) {
    return {.id = DisplayID(id),
            .cgDisplayID = number,
            .name = "Display " + id,
            .frame = frame,
            .pixelSize = {std::int64_t(frame.width), std::int64_t(frame.height)},
            .scale = 1,
            .refreshHz = 60,
            .isBuiltin = false,
            .isMain = isMain,
            .isVirtual = false};
}

EngineHarness::EngineHarness()
    : desk{display("d1", 1, {0, 0, 1920, 1080}, true), display("d2", 2, {1920, 0, 1920, 1080})} {
    // Starts with no pointer position and an empty front-window observation.
    environment.pointer.reset();
    environment.front = observation::Window{};
}

EngineHarness::~EngineHarness() { engine.reset(); }

void EngineHarness::make() {
    // Lists the desk plus the own virtual display while the display sink runs, placed at x 3840 to
    // the right of d2. It marks as virtual every display whose platform ID is in the given set.
    const auto reader = [this](const std::set<std::uint32_t>& virtualIDs) {
        std::vector<DisplayDescriptor> displays = desk;
        if (displaySink && displaySink->isRunning()) {
            displays.push_back(display("own", FakeVirtualDisplay::ownDisplayID, {3840, 0, 1920, 1080}));
        }
        for (DisplayDescriptor& d : displays) d.isVirtual = virtualIDs.contains(d.cgDisplayID);
        return deskOrdered(displays);
    };
    topology = TopologyService::make(scheduler, notifications, reader);
    auto captureFake = std::make_unique<FakeCapture>();
    auto permissionFake = std::make_unique<FakePermission>();
    auto displayFake = std::make_unique<FakeVirtualDisplay>();
    auto windowFake = std::make_unique<FakeStageWindow>();
    auto desktopFake = std::make_unique<FakeDesktop>();
    // The raw pointers are taken before the unique pointers are moved into the services; they stay
    // valid while the engine holds the fakes.
    capture = captureFake.get();
    permission = permissionFake.get();
    displaySink = displayFake.get();
    windowSink = windowFake.get();
    // Both outputs write to one journal, so the order of starts and stops across them is recorded.
    displaySink->state.journal = outputJournal;
    windowSink->state.journal = outputJournal;
    desktop = desktopFake.get();
    StageEngine::Services services{
        .topology = topology,
        .readDisplays = reader,
        .capture = std::move(captureFake),
        .permission = std::move(permissionFake),
        .hotkeys = std::make_unique<HotkeyCenter>(hotkeySystem, scheduler),
        .activity = std::make_unique<ActivityMonitor>(environment),
        .windowSink = std::move(windowFake),
        .displaySink = std::move(displayFake),
        .desktop = std::move(desktopFake),
        .makeCompositor =
            [gpu = gpu, made = 0]() mutable -> std::unique_ptr<Compositor> {
                if (gpu->creationError) throw Compositor::CreationError(*gpu->creationError);
                // The mutable counter lives in the lambda, so the first compositor made is
                // "program" and every later one is "rehearsal"; a set creation error is thrown
                // instead.
                return std::make_unique<FakeCompositor>(gpu, made++ == 0 ? "program" : "rehearsal");
            },
        .random =
            [this] {
                // Queued draws are used first, in order.
                if (!randomDraws.empty()) {
                    const std::uint32_t draw = randomDraws.front();
                    randomDraws.erase(randomDraws.begin());
                    return draw;
                }
                // After the queue, a 32-bit linear congruential sequence starts from 0 and wraps
                // on overflow: the first value is 0 × 1664525 + 1013904223 = 1013904223.
                return m_counter = m_counter * 1664525u + 1013904223u;
            },
    };
    engine = StageEngine::make(scheduler, defaults, std::move(services));
}

void EngineHarness::makeAndStart() {
    make();
    engine->start();
}

void EngineHarness::goLiveAndSettle() {
    engine->handle(intent::GoLive{});
    // Advances the manual scheduler by 2 so that the steps the go-live intent scheduled can run.
    scheduler.advance(2);
}

void EngineHarness::setDesk(std::vector<DisplayDescriptor> displays) {
    desk = std::move(displays);
    // The refresh makes the topology read through the harness reader, which lists the new desk.
    topology->refresh();
}

}  // namespace zoriva::testing
