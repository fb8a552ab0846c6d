/*
 * Runs one display's capture on a dedicated X connection and thread. Worker owns the connection,
 * composer, frame memory and desk tracker, while X11CaptureStream only starts, commands and stops
 * it. start connects and calls prepare on the caller's thread; on success the constructor launches
 * run, which loops draining X events and running queued commands, and on each tick composes a
 * frame or reports idle. Other threads reach the worker only through perform (which queues a
 * closure and wakes the loop through an eventfd), requestStop, hasEnded and detach. Two mutexes
 * split the shared state: one for the command queue and end state, one for the receiver.
 */
#include "X11CaptureStream.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/composite.h>
#include <xcb/randr.h>
#include <xcb/xcb_renderutil.h>
#include <xcb/xfixes.h>

#include <ctime>

#include "X11CaptureExtensions.hpp"
#include "X11Composer.hpp"
#include "X11DeskTracker.hpp"
#include "X11FrameMemory.hpp"
#include "zoriva/x11/XReply.hpp"
#include "zoriva/capture/X11CaptureErrors.hpp"
#include "zoriva/foundation/ZRLog.hpp"

namespace zoriva {

namespace {

// How far around the display a pointer move may change its pixels: the largest usual cursor.
constexpr std::int32_t pointerReach = 64;
// Ticks are CLOCK_MONOTONIC nanoseconds, so this factor converts a tick count to seconds.
constexpr double secondsPerTick = 1e-9;
// A sample status the receiver counts as discarded: no memory free, or the read failed.
constexpr std::int64_t unusable = -1;

std::uint64_t monotonicTicks() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Folds the timespec into one nanosecond count; e.g. 3 s and 250 ns give 3'000'000'250.
    return std::uint64_t(now.tv_sec) * 1'000'000'000u + std::uint64_t(now.tv_nsec);
}

const xcb_screen_t* screenOf(xcb_connection_t* connection, int number) {
    // Walks the setup's root screens to the one xcb_connect chose; gives null if the number is
    // past the last screen.
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int index = 0; screens.rem > 0; xcb_screen_next(&screens), ++index) {
        if (index == number) return screens.data;
    }
    return nullptr;
}

std::uint8_t firstEvent(xcb_connection_t* connection, xcb_extension_t* extension) {
    const auto* data = xcb_get_extension_data(connection, extension);
    // Base code of the extension's events, or 0 when absent; handle treats 0 as "this extension
    // sends no events".
    return data && data->present ? data->first_event : 0;
}

}  // namespace

// All X work happens here; the members below are grouped by which thread may touch them.
class X11CaptureStream::Worker {
public:
    Worker(xcb_connection_t* connection, const xcb_screen_t& screen, const CaptureRequest& request,
           std::shared_ptr<StreamReceiver> receiver);
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Everything that needs the server; a failure leaves the worker to be destroyed.
    CaptureStatus prepare(std::set<std::string> excluded, std::uint32_t ownProcessID);
    void run();
    CaptureStatus perform(std::function<CaptureStatus()> command);
    // Why commands can no longer run; with the command mutex held or on the stream thread.
    PlatformError closedReason() const;
    void requestStop();
    void detach();
    // True once the stream ended by itself; its thread then needs no one.
    bool hasEnded() const;

    CaptureStatus applyConfiguration(const CaptureRequest& request);
    CaptureStatus applyFilter(std::set<std::string> excluded, std::vector<std::uint32_t> privateDisplays);

private:
    // A closure to run on the stream thread; its result returns to the blocked caller through the
    // promise.
    struct Command {
        std::function<CaptureStatus()> run;
        std::promise<CaptureStatus> done;
    };

    // Where `output` shows on the screen; none when it shows nothing.
    std::optional<PixelRect> locate(std::uint32_t output) const;
    std::vector<PixelRect> privateAreas() const;
    void drainEvents();
    void handle(const xcb_generic_event_t& event);
    bool runCommands();
    void wait(std::uint64_t until);
    void frame();
    bool relocate();
    bool pointerChanged();
    void deliver(std::int64_t status, std::shared_ptr<Surface> surface = nullptr);
    void end(PlatformError error);
    void teardown();

    xcb_connection_t* m_connection;  // none once torn down
    const xcb_screen_t& m_screen;
    const std::uint32_t m_output;
    const std::string m_label;
    const std::shared_ptr<spdlog::logger> m_log = ZRLog::logger("capture");
    // eventfd that perform and requestStop write to so that wait returns early; stays -1 until
    // prepare creates it.
    int m_wake = -1;
    std::uint8_t m_randrEvent = 0;
    std::uint8_t m_xfixesEvent = 0;

    // Stream thread only, once running.
    StreamSettings m_settings;
    std::vector<std::uint32_t> m_privateDisplays;
    PixelRect m_display{};
    std::unique_ptr<X11Composer> m_composer;
    std::unique_ptr<X11FrameMemory> m_memory;
    std::unique_ptr<X11DeskTracker> m_tracker;
    std::uint64_t m_nextTick = 0;
    bool m_relocate = false;
    bool m_cursorShapeChanged = false;
    // Starts true so the first frame is always read in full, and is set again whenever the picture
    // may no longer match the last delivered frame.
    bool m_forceComplete = true;
    std::int32_t m_pointerX = -1;
    std::int32_t m_pointerY = -1;

    mutable std::mutex m_commandMutex;  // guards the members below; the stream thread reads m_ended without it
    std::deque<Command> m_commands;
    bool m_stopping = false;
    bool m_closed = false;
    std::optional<PlatformError> m_ended;  // written on the stream thread only

    std::mutex m_deliveryMutex;  // guards m_receiver; held while a sample is delivered
    std::shared_ptr<StreamReceiver> m_receiver;
};

// Takes over the connection: teardown disconnects it, so the caller must not.
X11CaptureStream::Worker::Worker(xcb_connection_t* connection, const xcb_screen_t& screen,
                                 const CaptureRequest& request, std::shared_ptr<StreamReceiver> receiver)
    : m_connection(connection),
      m_screen(screen),
      m_output(request.cgDisplayID),
      m_label(StreamSettings::queueLabel(request.cgDisplayID)),
      m_settings(StreamSettings::configuration(request)),
      m_privateDisplays(request.privateDisplays),
      m_receiver(std::move(receiver)) {}

X11CaptureStream::Worker::~Worker() {
    // teardown checks the connection pointer, so calling it after run already tore down does
    // nothing more.
    teardown();
    if (m_wake >= 0) close(m_wake);
}

CaptureStatus X11CaptureStream::Worker::prepare(std::set<std::string> excluded, std::uint32_t ownProcessID) {
    if (const auto missing = negotiateCaptureExtensions(m_connection).missing(); !missing.empty()) {
        return CaptureStatus(X11CaptureErrors::error(X11CaptureErrors::captureUnsupported,
                                                     "The X server lacks " + missing.front() + "."));
    }
    // Versions are negotiated on this connection before any extension request is sent; the output
    // must show a picture before anything on the root is changed.
    const auto display = locate(m_output);
    if (!display) return CaptureStatus(CaptureError{captureError::DisplayNotFound{m_output}});
    m_display = *display;
    m_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_randrEvent = firstEvent(m_connection, &xcb_randr_id);
    m_xfixesEvent = firstEvent(m_connection, &xcb_xfixes_id);

    const xcb_window_t root = m_screen.root;
    // Automatic redirection keeps each top-level window's contents in offscreen storage that the
    // server still paints to the screen, which lets the composer read windows directly.
    xcb_composite_redirect_subwindows(m_connection, root, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    const std::uint32_t events[] = {XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    // SubstructureNotify on the root reports top-level windows being created, mapped, unmapped,
    // reconfigured and destroyed.
    xcb_change_window_attributes(m_connection, root, XCB_CW_EVENT_MASK, events);
    xcb_randr_select_input(m_connection, root,
                           XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                               XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
    xcb_xfixes_select_cursor_input(m_connection, root, XCB_XFIXES_CURSOR_NOTIFY_MASK_DISPLAY_CURSOR);

    m_composer = std::make_unique<X11Composer>(m_connection, m_screen);
    m_memory = std::make_unique<X11FrameMemory>(m_connection);
    m_tracker = std::make_unique<X11DeskTracker>(m_connection, root, *m_composer, ownProcessID);
    m_tracker->setDisplay(m_display);
    m_tracker->setExcluded(std::move(excluded));
    m_tracker->setPrivateAreas(privateAreas());
    // A failed eventfd is only checked here, after the helpers exist; either failure returns an
    // error and the destructor releases what was built.
    if (m_wake < 0 || !m_composer->configure({m_display.width, m_display.height}, m_settings.size)) {
        return CaptureStatus(X11CaptureErrors::error(X11CaptureErrors::outOfResources,
                                                     "The X server refused the capture's pictures."));
    }
    m_log->info("{} captures output {} at {}×{}+{}+{} on {}", m_settings.name, m_output, m_display.width,
                m_display.height, m_display.x, m_display.y, m_label);
    return {};
}

// Follows output → CRTC → rectangle. A failed reply, an output with no CRTC, a zero-size CRTC or
// one with no mode all count as showing nothing.
std::optional<PixelRect> X11CaptureStream::Worker::locate(std::uint32_t outputID) const {
    const auto output = x11::Owned<xcb_randr_get_output_info_reply_t>(xcb_randr_get_output_info_reply(
        m_connection, xcb_randr_get_output_info(m_connection, outputID, XCB_CURRENT_TIME), nullptr));
    if (!output || output->crtc == XCB_NONE) return std::nullopt;
    const auto crtc = x11::Owned<xcb_randr_get_crtc_info_reply_t>(xcb_randr_get_crtc_info_reply(
        m_connection, xcb_randr_get_crtc_info(m_connection, output->crtc, XCB_CURRENT_TIME), nullptr));
    if (!crtc || crtc->width == 0 || crtc->height == 0 || crtc->mode == XCB_NONE) return std::nullopt;
    return PixelRect{crtc->x, crtc->y, crtc->width, crtc->height};
}

void X11CaptureStream::Worker::run() {
    m_nextTick = monotonicTicks();
    // Each pass drains events (which may end the stream), runs queued commands and checks for a
    // stop, then either sleeps until the next tick or composes one frame.
    while (true) {
        drainEvents();
        if (!runCommands() || m_ended) break;
        const std::uint64_t now = monotonicTicks();
        if (now < m_nextTick) {
            wait(m_nextTick);
            continue;
        }
        frame();
        // minimumFrameInterval is in seconds; dividing by secondsPerTick gives nanoseconds, e.g.
        // 1/60 s → 16'666'666.
        const auto interval = std::uint64_t(m_settings.minimumFrameInterval / secondsPerTick);
        // Normally the schedule advances by one interval. After a late frame it restarts half an
        // interval from now: at 60 fps and 40 ms late, the next tick is about 8.3 ms away, so
        // missed ticks are not replayed in a burst.
        m_nextTick = std::max(m_nextTick + interval, now + interval / 2);
    }
    std::deque<Command> left;
    {
        // Marking closed under the lock stops any later perform from queueing, so every command is
        // answered exactly once, either by runCommands or below.
        const std::lock_guard lock(m_commandMutex);
        m_closed = true;
        left.swap(m_commands);
    }
    teardown();
    // Too late to run: what they would change is gone.
    for (auto& command : left) command.done.set_value(CaptureStatus(closedReason()));
}

PlatformError X11CaptureStream::Worker::closedReason() const {
    // A stream stopped on request has no m_ended, so callers get a generic stopped error instead.
    return m_ended.value_or(
        X11CaptureErrors::error(X11CaptureErrors::serverGone, "The capture stream has stopped."));
}

// Blocks until the stream thread runs the closure. Calling it from the stream thread itself would
// wait forever, since only run answers the queue.
CaptureStatus X11CaptureStream::Worker::perform(std::function<CaptureStatus()> command) {
    Command queued{std::move(command), {}};
    auto done = queued.done.get_future();
    {
        const std::lock_guard lock(m_commandMutex);
        if (m_closed) return CaptureStatus(closedReason());
        m_commands.push_back(std::move(queued));
    }
    const std::uint64_t one = 1;
    (void)!write(m_wake, &one, sizeof one);
    return done.get();
}

void X11CaptureStream::Worker::requestStop() {
    {
        const std::lock_guard lock(m_commandMutex);
        m_stopping = true;
    }
    const std::uint64_t one = 1;
    (void)!write(m_wake, &one, sizeof one);
}

bool X11CaptureStream::Worker::hasEnded() const {
    // Read under the lock because m_ended is written on the stream thread while this runs on
    // another.
    const std::lock_guard lock(m_commandMutex);
    return m_ended.has_value();
}

void X11CaptureStream::Worker::detach() {
    // Taking the delivery mutex waits out any sample being ingested, so once this returns the
    // receiver gets no further calls.
    const std::lock_guard lock(m_deliveryMutex);
    m_receiver.reset();
}

bool X11CaptureStream::Worker::runCommands() {
    std::deque<Command> commands;
    bool stopping = false;
    {
        const std::lock_guard lock(m_commandMutex);
        // The queue is swapped out so commands run without the lock, letting perform queue more
        // meanwhile; commands queued before a stop request still run.
        commands.swap(m_commands);
        stopping = m_stopping;
    }
    for (auto& command : commands) command.done.set_value(command.run());
    return !stopping;
}

void X11CaptureStream::Worker::wait(std::uint64_t until) {
    const std::uint64_t now = monotonicTicks();
    // Rounds up to whole milliseconds so poll never wakes before the tick: 1.2 ms left waits 2 ms.
    const int milliseconds = until > now ? int((until - now + 999'999) / 1'000'000) : 0;
    pollfd watched[] = {{xcb_get_file_descriptor(m_connection), POLLIN, 0}, {m_wake, POLLIN, 0}};
    // X traffic only ends the wait; its events are read by the next drainEvents. Reading the
    // eventfd resets its counter so the next poll can block again.
    if (poll(watched, 2, milliseconds) > 0 && (watched[1].revents & POLLIN)) {
        std::uint64_t count = 0;
        (void)!read(m_wake, &count, sizeof count);
    }
}

void X11CaptureStream::Worker::drainEvents() {
    // Handles every event already available without blocking, then ends the stream if the
    // connection has broken.
    while (true) {
        auto event = x11::Owned<xcb_generic_event_t>(xcb_poll_for_event(m_connection));
        if (!event) break;
        handle(*event);
    }
    if (xcb_connection_has_error(m_connection)) {
        end(X11CaptureErrors::error(X11CaptureErrors::serverGone, "The connection to the X server broke."));
    }
}

void X11CaptureStream::Worker::handle(const xcb_generic_event_t& event) {
    // The high bit only marks events sent by clients, so it is cleared before comparing codes.
    const std::uint8_t type = event.response_type & 0x7f;
    if (m_randrEvent != 0 &&
        (type == m_randrEvent + XCB_RANDR_SCREEN_CHANGE_NOTIFY || type == m_randrEvent + XCB_RANDR_NOTIFY)) {
        m_relocate = true;
        return;
    }
    if (m_xfixesEvent != 0 && type == m_xfixesEvent + XCB_XFIXES_CURSOR_NOTIFY) {
        m_cursorShapeChanged = true;
        return;
    }
    // Monitors added or removed raise only a ConfigureNotify of the root.
    if (type == XCB_CONFIGURE_NOTIFY &&
        reinterpret_cast<const xcb_configure_notify_event_t&>(event).window == m_screen.root) {
        m_relocate = true;
    }
    // Every event that is not a RandR or XFIXES notice reaches the tracker, the root's
    // ConfigureNotify included.
    m_tracker->handle(event);
}

void X11CaptureStream::Worker::frame() {
    // A pending relocation runs first; if it ended the stream, this tick does nothing more.
    if (m_relocate && !relocate()) return;
    if (!m_composer->isConfigured()) return;
    m_tracker->refresh();
    const bool pointer = m_settings.showsCursor && pointerChanged();
    // Nothing changed and no full frame is owed: report idle without reading pixels.
    if (!m_forceComplete && !m_tracker->hasChanged() && !pointer) {
        deliver(FrameInfo::idle);
        return;
    }
    X11FrameMemory::Block* block = m_memory->acquire(m_settings.size);
    // With no free block the tick is reported unusable and the tracker keeps its change flags, so
    // the next tick tries again.
    if (!block) {
        deliver(unusable);
        return;
    }
    m_tracker->clearChanged();
    m_forceComplete = false;
    m_composer->compose(m_display, m_tracker->plan(), m_tracker->sources(), m_settings.showsCursor);
    const bool read = m_composer->read(*block);
    // The connection is checked before the read result, because a broken connection also fails the
    // read and must end the stream rather than report a discarded frame.
    if (xcb_connection_has_error(m_connection)) {
        end(X11CaptureErrors::error(X11CaptureErrors::serverGone, "The connection to the X server broke."));
        return;
    }
    if (!read) {
        // The changes this frame covered were already cleared, so a failed read forces the next
        // frame to be complete even if nothing else changes.
        m_forceComplete = true;
        deliver(unusable);
        return;
    }
    deliver(FrameInfo::complete, m_memory->surfaceOn(*block, m_settings.size));
}

std::vector<PixelRect> X11CaptureStream::Worker::privateAreas() const {
    std::vector<PixelRect> areas;
    for (const std::uint32_t output : m_privateDisplays) {
        // The captured output is never its own private area; outputs not currently showing
        // contribute nothing.
        if (output == m_output) continue;
        if (const auto area = locate(output)) areas.push_back(*area);
    }
    return areas;
}

bool X11CaptureStream::Worker::relocate() {
    m_relocate = false;
    // Private areas are located again on every call, even when the captured output has not moved.
    m_tracker->setPrivateAreas(privateAreas());
    const auto display = locate(m_output);
    if (!display) {
        end(X11CaptureErrors::error(X11CaptureErrors::displayGone,
                                    "Output " + std::to_string(m_output) + " no longer shows a picture."));
        return false;
    }
    // The tracker only hears of a move, and the composer is only reconfigured when the size
    // changed.
    if (*display == m_display) return true;
    const bool resized = display->width != m_display.width || display->height != m_display.height;
    m_display = *display;
    m_tracker->setDisplay(m_display);
    m_forceComplete = true;
    if (resized && !m_composer->configure({m_display.width, m_display.height}, m_settings.size)) {
        end(X11CaptureErrors::error(X11CaptureErrors::outOfResources, "The X server refused the capture's pictures."));
        return false;
    }
    return true;
}

bool X11CaptureStream::Worker::pointerChanged() {
    const auto pointer = x11::Owned<xcb_query_pointer_reply_t>(xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_screen.root), nullptr));
    if (!pointer) return false;
    // The display grown by pointerReach on every side; e.g. 1920×1080 at 0,0 gives a 2048×1208
    // area at -64,-64.
    const PixelRect reach{m_display.x - pointerReach, m_display.y - pointerReach, m_display.width + 2 * pointerReach,
                          m_display.height + 2 * pointerReach};
    const auto near = [&](std::int32_t x, std::int32_t y) { return PixelRect{x, y, 1, 1}.intersection(reach).has_value(); };
    const bool moved = pointer->root_x != m_pointerX || pointer->root_y != m_pointerY;
    // A move or shape change only counts if the old or new position is near the display, so
    // leaving the display still repaints once to remove the cursor.
    const bool changed = (moved || m_cursorShapeChanged) &&
                         (near(pointer->root_x, pointer->root_y) || near(m_pointerX, m_pointerY));
    m_pointerX = pointer->root_x;
    m_pointerY = pointer->root_y;
    m_cursorShapeChanged = false;
    return changed;
}

void X11CaptureStream::Worker::deliver(std::int64_t status, std::shared_ptr<Surface> surface) {
    const std::uint64_t ticks = monotonicTicks();
    // Samples carry the monotonic nanosecond time and the same time in seconds; the tick-to-second
    // factor also goes to the receiver.
    const CaptureSample sample{FrameInfo{status, ticks}, std::move(surface), double(ticks) * secondsPerTick};
    const std::lock_guard lock(m_deliveryMutex);
    // Held while ingesting so detach and end cannot drop the receiver mid-delivery; a detached
    // stream discards samples.
    if (m_receiver) m_receiver->ingest(sample, secondsPerTick, double(ticks) * secondsPerTick);
}

void X11CaptureStream::Worker::end(PlatformError error) {
    // Only the first error is kept and reported.
    if (m_ended) return;
    {
        const std::lock_guard lock(m_commandMutex);
        // Written under the lock so hasEnded and closedReason on other threads read it
        // consistently.
        m_ended = error;
    }
    m_log->error("{} on {} ended: {}", m_settings.name, m_label, error.description);
    std::shared_ptr<StreamReceiver> receiver;
    {
        const std::lock_guard lock(m_deliveryMutex);
        receiver.swap(m_receiver);
    }
    // The stop notice goes out without the delivery mutex held, so a receiver that stops or
    // detaches the stream from inside it does not block on a mutex this thread holds.
    if (receiver) receiver->streamStopped(CaptureFailure(std::move(error)));
}

void X11CaptureStream::Worker::teardown() {
    // The helpers are released before the connection they use is closed; the null check makes
    // repeated calls do nothing.
    m_tracker.reset();
    m_memory.reset();
    m_composer.reset();
    if (!m_connection) return;
    xcb_render_util_disconnect(m_connection);
    xcb_disconnect(m_connection);
    m_connection = nullptr;
}

CaptureStatus X11CaptureStream::Worker::applyConfiguration(const CaptureRequest& request) {
    const StreamSettings settings = StreamSettings::configuration(request);
    // Only a size change needs new memory and pictures; other changes just replace the settings.
    if (settings.size != m_settings.size) {
        m_memory->clear();
        if (!m_composer->configure({m_display.width, m_display.height}, settings.size)) {
            return CaptureStatus(X11CaptureErrors::error(X11CaptureErrors::outOfResources,
                                                         "The X server refused the capture's pictures."));
        }
    }
    m_settings = settings;
    m_forceComplete = true;
    // The next tick is due at once, so the new settings take effect without waiting out the old
    // interval.
    m_nextTick = monotonicTicks();
    return {};
}

CaptureStatus X11CaptureStream::Worker::applyFilter(std::set<std::string> excluded,
                                                    std::vector<std::uint32_t> privateDisplays) {
    m_tracker->setExcluded(std::move(excluded));
    m_privateDisplays = std::move(privateDisplays);
    m_tracker->setPrivateAreas(privateAreas());
    // Forces a complete frame so that newly excluded or private content changes in the output even
    // without damage.
    m_forceComplete = true;
    return {};
}

CaptureResult<std::shared_ptr<X11CaptureStream>> X11CaptureStream::start(
    const std::optional<std::string>& displayName, const CaptureRequest& request,
    std::set<std::string> excludedBundleIDs, std::shared_ptr<StreamReceiver> receiver, std::uint32_t ownProcessID) {
    int screenNumber = 0;
    // xcb_connect fills in the screen number named by the display string.
    xcb_connection_t* connection = xcb_connect(displayName ? displayName->c_str() : nullptr, &screenNumber);
    const xcb_screen_t* screen = xcb_connection_has_error(connection) ? nullptr : screenOf(connection, screenNumber);
    if (!screen) {
        // A connection object exists even on failure, so it is disconnected before reporting.
        xcb_disconnect(connection);
        return CaptureFailure(X11CaptureErrors::error(X11CaptureErrors::serverGone, "Cannot reach the X server."));
    }
    auto worker = std::make_shared<Worker>(connection, *screen, request, std::move(receiver));
    if (const CaptureStatus prepared = worker->prepare(std::move(excludedBundleIDs), ownProcessID); !prepared.ok()) {
        // Drops the receiver reference; the worker itself goes away with the last shared_ptr, and
        // its destructor closes the connection.
        worker->detach();
        return prepared.failure();
    }
    return std::shared_ptr<X11CaptureStream>(new X11CaptureStream(std::move(worker)));
}

X11CaptureStream::X11CaptureStream(std::shared_ptr<Worker> worker)
    : m_worker(std::move(worker)), m_thread([worker = m_worker] { worker->run(); }) {}

X11CaptureStream::~X11CaptureStream() { (void)stop(); }

CaptureStatus X11CaptureStream::updateConfiguration(const CaptureRequest& request) {
    // The closure only uses this while perform blocks the caller, who keeps the object alive until
    // it returns.
    return m_worker->perform([this, request] { return m_worker->applyConfiguration(request); });
}

CaptureStatus X11CaptureStream::updateFilter(std::set<std::string> excludedBundleIDs,
                                             std::vector<std::uint32_t> privateDisplays) {
    return m_worker->perform([this, excluded = std::move(excludedBundleIDs),
                              privateDisplays = std::move(privateDisplays)]() mutable {
        return m_worker->applyFilter(std::move(excluded), std::move(privateDisplays));
    });
}

CaptureStatus X11CaptureStream::stop() {
    // After the first call the thread is no longer joinable, so repeated calls only detach the
    // receiver again.
    if (m_thread.joinable()) {
        m_worker->requestStop();
        // An ended stream's thread may be the caller, or waiting on it inside its stop notice.
        if (m_worker->hasEnded() || m_thread.get_id() == std::this_thread::get_id()) {
            m_thread.detach();
        } else {
            m_thread.join();
        }
    }
    // Runs even when there is no thread to stop, so no sample reaches the receiver after stop
    // returns.
    m_worker->detach();
    return {};
}

void X11CaptureStream::detachOutput() { m_worker->detach(); }

}  // namespace zoriva
