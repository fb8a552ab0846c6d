/*
 * Runs one virtual display served by a separate host process, parks it beside the physical
 * displays and keeps a cover window on its screen for frames. start throws for what it can check
 * at once. Launching, waiting for an earlier host's displays to go, one retry with an alternate
 * serial and finishing then run in callbacks, and any later failure ends in interrupt, which stops
 * and tells onInterruption. Once running, desk notices, host exit and timers lead to reconcile,
 * which reparks, fences the pointer and updates the cover. Callbacks hold a weak pointer to m_self
 * and do nothing once the sink is gone.
 */
#include "zoriva/sinks/VirtualDisplaySink.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include <spdlog/fmt/fmt.h>
#include <spdlog/logger.h>

#include "zoriva/foundation/ZRLog.hpp"
#include "zoriva/sinks/VirtualDisplayIdentity.hpp"

namespace zoriva {

namespace {

using Failure = VirtualDisplayHostConnection::Failure;
using Termination = VirtualDisplayHostConnection::Termination;

// X11's own notation: "1280x720+3200+1024" and "3200,1080".
std::string rectText(const Rect& rect) {
    return fmt::format("{}x{}+{}+{}", rect.width, rect.height, rect.x, rect.y);
}

std::string pointText(Point point) { return fmt::format("{},{}", point.x, point.y); }

bool isValidSide(std::int64_t side) {
    return side >= VirtualDisplaySink::smallestSide && side <= VirtualDisplaySink::largestSide;
}

// One point per pixel. The plan and the host's reported point size are both checked against the
// canvas taken as points, so 1280x720 pixels must come up as 1280x720 points.
Size pointSize(PixelSize canvas) { return {double(canvas.width), double(canvas.height)}; }

std::vector<Rect> framesOf(const std::vector<DeskDisplay>& displays) {
    std::vector<Rect> frames;
    for (const DeskDisplay& display : displays) frames.push_back(display.frame);
    return frames;
}

// A start that fails after `start` returned is told as the interruption
// nearest to its cause.
VirtualDisplayInterruption interruptionFor(VirtualDisplayStartError::Kind kind) {
    using Kind = VirtualDisplayStartError::Kind;
    switch (kind) {
        case Kind::mirrored: return VirtualDisplayInterruption::mirrored;
        case Kind::noPhysicalDisplay: return VirtualDisplayInterruption::noPhysicalDisplay;
        case Kind::wrongMode: return VirtualDisplayInterruption::notCovered;
        default: return VirtualDisplayInterruption::hostExited;
    }
}

}  // namespace

// m_self holds only this pointer. Callbacks keep weak copies, which stop locking once the sink,
// and with it m_self, is destroyed.
VirtualDisplaySink::VirtualDisplaySink(std::string name, Scheduler& mainLoop, std::unique_ptr<VirtualDisplayDesk> desk,
                                       std::optional<VirtualDisplayHostCommand> hostCommand)
    : m_name(std::move(name)),
      m_mainLoop(mainLoop),
      m_desk(std::move(desk)),
      m_hostCommand(std::move(hostCommand)),
      m_log(ZRLog::logger("sinks.display")),
      m_self(std::make_shared<VirtualDisplaySink*>(this)) {}

VirtualDisplaySink::~VirtualDisplaySink() {
    // Cleared before stop so nothing reaches the owner while the sink is being destroyed.
    onInterruption = nullptr;
    stop();
}

// A cover not on screen still takes the picture, to show it when it is.
PresentResult VirtualDisplaySink::present(const std::shared_ptr<Surface>& surface) {
    // Having no cover yet is not a failure: the frame waits until updateCover makes one.
    if (!m_isRunning || !surface) return PresentResult::failed;
    if (!m_cover) return PresentResult::waiting;
    if (!m_cover->present(surface)) return PresentResult::failed;
    return m_cover->isVisible() ? PresentResult::shown : PresentResult::waiting;
}

// Checks in the same order as start, but unlike start it also tests with access whether the host
// executable may be run, and it throws nothing.
std::optional<std::string> VirtualDisplaySink::unavailabilityReason() const {
    if (m_isSwitchedOff) return "switched off";
    if (auto reason = m_desk->unavailabilityReason()) return reason;
    const auto command = hostCommand();
    if (!command) return "the display host executable was not found";
    if (access(command->executablePath.c_str(), X_OK) != 0) {
        return "the display host at " + command->executablePath + " cannot be run";
    }
    return std::nullopt;
}

std::optional<VirtualDisplayHostCommand> VirtualDisplaySink::hostCommand() const {
    // A configured command wins; otherwise the current executable's command is used, which may be
    // absent.
    if (m_hostCommand) return m_hostCommand;
    return VirtualDisplayHostCommand::currentExecutable();
}

bool VirtualDisplaySink::isOwnDisplay(std::uint32_t cgDisplayID) const {
    // Besides any display the desk lists as own now, departing ids count as own while they wait to
    // go off line.
    if (m_displayID == cgDisplayID || m_departing.contains(cgDisplayID)) return true;
    return ownDisplay(cgDisplayID).has_value();
}

std::optional<Rect> VirtualDisplaySink::displayFrame() const {
    // Bounds are read from the desk on each call, so a moved display reports its new frame.
    if (!m_displayID) return std::nullopt;
    const auto display = ownDisplay(*m_displayID);
    if (!display) return std::nullopt;
    return display->bounds;
}

bool VirtualDisplaySink::isCovered() const { return m_cover && m_cover->isVisible(); }

std::vector<StrayWindow> VirtualDisplaySink::strayWindows() const {
    const auto frame = displayFrame();
    if (!m_isRunning || !frame) return {};
    return DisplayParking::strayWindows(m_desk->windowList(), *frame, std::int32_t(getpid()));
}

// Removes every display the desk lists as own, with no check against m_displayID, and returns
// their ids.
std::vector<std::uint32_t> VirtualDisplaySink::removeStaleDisplays() {
    std::vector<std::uint32_t> removed;
    for (const OwnDisplay& display : m_desk->ownDisplays()) {
        m_desk->removeStaleDisplay(display.id);
        removed.push_back(display.id);
    }
    return removed;
}

void VirtualDisplaySink::start(PixelSize canvas) {
    // Starting again with the same canvas does nothing. A new canvas stops the running display
    // first, so a throw below leaves the sink stopped.
    if (m_isRunning) {
        if (m_canvas == canvas) return;
        stop();
    }
    if (m_isSwitchedOff) throw StartError::switchedOff();
    if (auto reason = m_desk->unavailabilityReason()) throw StartError::unavailable(*reason);
    if (!isValidSide(canvas.width) || !isValidSide(canvas.height)) throw StartError::invalidCanvas(canvas);
    const auto command = hostCommand();
    if (!command) throw StartError::unavailable("the display host executable was not found");
    auto physical = m_desk->physicalDisplays();
    if (physical.empty()) throw StartError::noPhysicalDisplay();

    // Running is set before any asynchronous step, since interrupt, and so failStart, does nothing
    // unless m_isRunning is true.
    m_isRunning = true;
    m_canvas = canvas;
    m_starting.emplace(Starting{.command = *command, .startedAt = m_mainLoop.now()});
    // m_departing holds the displays of hosts ended earlier, kept through stop; the launch waits
    // until they are off line.
    if (isAnyDepartingOnLine()) return awaitDepartures(&VirtualDisplaySink::launchAfterDepartures);
    m_departing.clear();
    launchFor(std::move(physical));
}

// Checks on a timer, as a display that goes leaves no event on the host's
// side to wait for.
void VirtualDisplaySink::awaitDepartures(Step next) {
    // With none still on line, the next step runs at once, inside this call.
    if (!isAnyDepartingOnLine()) {
        m_departing.clear();
        return (this->*next)();
    }
    m_afterDepartures = next;
    // now() counts seconds, as the millisecond figures built from it multiply by 1000.
    m_departureDeadline = m_mainLoop.now() + departureTimeout;
    m_departureTimer = m_mainLoop.repeat(departureCheckInterval, [this, self = std::weak_ptr(m_self)] {
        if (self.lock()) checkDepartures();
    });
}

void VirtualDisplaySink::checkDepartures() {
    // Keeps polling while any departing display is on line and the deadline has not passed; either
    // way out runs the stored step.
    if (isAnyDepartingOnLine() && m_mainLoop.now() < m_departureDeadline) return;
    // Read before cancelDepartureTimer, which clears m_afterDepartures.
    const Step next = m_afterDepartures;
    cancelDepartureTimer();
    forgetDepartures();
    (this->*next)();
}

bool VirtualDisplaySink::isAnyDepartingOnLine() const {
    return std::any_of(m_departing.begin(), m_departing.end(),
                       [&](std::uint32_t id) { return ownDisplay(id).has_value(); });
}

void VirtualDisplaySink::forgetDepartures() {
    // Runs once all are gone or the deadline has passed. Any display still listed is logged and
    // removed through the desk before the set is cleared.
    for (const std::uint32_t id : m_departing) {
        if (!ownDisplay(id)) continue;
        m_log->error("Virtual display {} is still on line {} s after its host was ended", id, departureTimeout);
        m_desk->removeStaleDisplay(id);
    }
    m_departing.clear();
}

void VirtualDisplaySink::cancelDepartureTimer() {
    if (m_departureTimer) m_mainLoop.cancel(*m_departureTimer);
    m_departureTimer.reset();
    m_afterDepartures = nullptr;
}

void VirtualDisplaySink::launchAfterDepartures() {
    auto physical = m_desk->physicalDisplays();
    if (physical.empty()) return failStart(StartError::noPhysicalDisplay());
    launchFor(std::move(physical));
}

void VirtualDisplaySink::launchFor(std::vector<DeskDisplay> physical) {
    const PixelSize canvas = *m_canvas;
    // departed marks the end of the departure wait, reported later as departureWaitMilliseconds.
    m_starting->departed = m_mainLoop.now();
    m_starting->plan = DisplayParking::plan(pointSize(canvas), physical, m_desk->reach());
    m_starting->physical = std::move(physical);
    // A serial already carried by a listed own display is not launched as is: the alternate bit is
    // added first.
    std::uint32_t serial = VirtualDisplayIdentity::serialNumber(canvas);
    const auto own = m_desk->ownDisplays();
    if (std::any_of(own.begin(), own.end(), [&](const OwnDisplay& display) { return display.serialNumber == serial; })) {
        serial |= VirtualDisplayIdentity::alternateSerialBit;
    }
    launchHost(serial);
}

void VirtualDisplaySink::launchWithOtherSerial() {
    // Called after a wrong-mode answer, once the ended host's display has departed. The serial
    // keeps its canvas bits and gains the alternate bit.
    launchHost(m_starting->serialNumber | VirtualDisplayIdentity::alternateSerialBit);
}

// The one place a host is launched.
void VirtualDisplaySink::launchHost(std::uint32_t serialNumber) {
    const PixelSize canvas = *m_canvas;
    m_starting->serialNumber = serialNumber;
    const VirtualDisplayHostProtocol::Configuration configuration{
        .name = m_name,
        .canvas = canvas,
        .refreshRate = VirtualDisplayIdentity::refreshRate,
        .physicalSize = VirtualDisplayIdentity::physicalSize(canvas),
        .vendorID = VirtualDisplayIdentity::vendorID,
        .productID = VirtualDisplayIdentity::productID,
        .serialNumber = serialNumber,
        .plan = m_starting->plan};
    // The handle stays in m_starting->launch until hostAnswered takes the connection out of it.
    m_starting->launch = VirtualDisplayHostConnection::startLaunch(
        m_starting->command, configuration, hostTimeout, m_mainLoop,
        [this, self = std::weak_ptr(m_self)](VirtualDisplayHostConnection::LaunchOutcome outcome) {
            if (self.lock()) hostAnswered(std::move(outcome));
        });
}

void VirtualDisplaySink::hostAnswered(VirtualDisplayHostConnection::LaunchOutcome outcome) {
    // The connection is taken before the launch is reset, so a failed host can still be ended and
    // cleaned up through clearAfter.
    const auto connection = m_starting->launch ? m_starting->launch->connection() : nullptr;
    m_starting->launch.reset();
    if (const auto* failure = std::get_if<Failure>(&outcome)) {
        if (connection) clearAfter(*connection);
        return failStart(StartError::hostFailed(failure->what()));
    }
    const auto& [host, ready] = std::get<VirtualDisplayHostConnection::Launched>(outcome);
    const PixelSize canvas = *m_canvas;
    const std::uint32_t serial = m_starting->serialNumber;
    // A mismatch in pixels or points ends the host. The first time, a retry with the alternate
    // serial waits for the refused display to depart; a second mismatch fails. For example,
    // wanting 1280x720 and getting 640x360 points triggers a retry.
    if (ready.pixelSize != canvas || ready.pointSize != pointSize(canvas)) {
        endHost(*host, ready.displayID);
        m_log->error("Virtual display came up as {}, wanted {}", ready.pixelSize.description(), canvas.description());
        if ((serial & VirtualDisplayIdentity::alternateSerialBit) != 0) {
            return failStart(StartError::wrongMode(canvas, ready.pixelSize));
        }
        return awaitDepartures(&VirtualDisplaySink::launchWithOtherSerial);
    }
    if (ready.isMirrored) {
        endHost(*host, ready.displayID);
        return failStart(StartError::mirrored());
    }
    finishStart({host, ready, serial});
}

void VirtualDisplaySink::finishStart(const Launched& launched) {
    // Starting is moved out first so its times and physical list survive the reset. takeOver must
    // run before report, which reads the m_physicalFrames that takeOver sets. scheduleReconcile
    // then checks the new display on the next loop turn.
    Starting starting = std::move(*m_starting);
    m_starting.reset();
    takeOver(launched, *m_canvas, std::move(starting.physical), starting.startedAt);
    report(launched, starting.startedAt, starting.departed);
    scheduleReconcile();
}

void VirtualDisplaySink::failStart(const StartError& error) {
    m_log->error("The virtual display could not start: {}", error.what());
    // interruptionFor maps the start error's kind; a sink already stopped logs the error but
    // reports nothing.
    interrupt(interruptionFor(error.kind()));
}

// A host that ends cleanly takes its display with it and gives the room back;
// one that had to be killed or failed leaves both behind (the display unless
// it was withdrawn), and nothing else would ever take them away. A clean one
// is trusted, as its display's name may already serve the next start's display.
void VirtualDisplaySink::endHost(VirtualDisplayHostConnection& host, std::uint32_t displayID) {
    // Marked departing first, so isOwnDisplay still claims the display and the next start waits
    // for it to go.
    m_departing.insert(displayID);
    host.end([this, self = std::weak_ptr(m_self), displayID](Termination ended) {
        if (!self.lock() || ended == Termination{}) return;
        if (ownDisplay(displayID)) {
            m_log->error("The display host left virtual display {} behind; removing it", displayID);
            m_desk->removeStaleDisplay(displayID);
        }
        m_desk->giveBackRoom();
    });
}

// A host that failed to start, was killed as it started or did not answer
// in time may have made its display and grown the desk; nothing else would
// take them away once it is gone.
void VirtualDisplaySink::clearAfter(VirtualDisplayHostConnection& host) {
    host.end([this, self = std::weak_ptr(m_self)](Termination) {
        if (!self.lock()) return;
        // Runs for any kind of ending, clean or not, unlike endHost's handler.
        m_desk->removeUnservedDisplays();
        m_desk->giveBackRoom();
    });
}

void VirtualDisplaySink::takeOver(const Launched& launched, PixelSize canvas, std::vector<DeskDisplay> physical,
                                  double startedAt) {
    m_host = launched.host;
    m_displayID = launched.ready.displayID;
    m_canvas = canvas;
    m_cursorReturns = 0;
    m_physicalFrames = framesOf(physical);
    m_parkedFor = std::move(physical);
    if (launched.ready.wasArranged) {
        m_recentArrangements.reset(m_mainLoop.now());
    } else {
        m_recentArrangements.reset();
    }
    // A host takes its display down before it exits by itself, so a display
    // already gone was removed; one still on line lost the host serving it.
    m_host->onExit = [this, self = std::weak_ptr(m_self), host = std::weak_ptr(m_host)] {
        // Exits of a host that is no longer m_host, such as one replaced by a later start, are
        // ignored.
        if (!self.lock() || !m_host || m_host != host.lock()) return;
        const bool removed = m_displayID && !ownDisplay(*m_displayID);
        interrupt(removed ? Interruption::displayRemoved : Interruption::hostExited);
    };
    m_startedAt = startedAt;
    m_watch = m_desk->watch([this, self = std::weak_ptr(m_self)] {
        if (self.lock()) scheduleReconcile();
    });
    m_desk->holdOffIdle(activityReason);
    // Set again before keepCursorOut and watchForScreen, which both return early when not running.
    m_isRunning = true;
    keepCursorOut();
    watchForScreen();
}

void VirtualDisplaySink::report(const Launched& launched, double startedAt, double departed) {
    const auto& ready = launched.ready;
    // The frame is the final origin with the point size. Times are in seconds, so startedAt 10.0,
    // departed 10.25 and now 10.9 give 900 ms in total and 250 ms waiting.
    const Rect frame{ready.finalOrigin.x, ready.finalOrigin.y, ready.pointSize.width, ready.pointSize.height};
    m_lastStart = StartReport{
        .displayID = ready.displayID,
        .serialNumber = launched.serialNumber,
        .hostProcessID = std::int32_t(launched.host->processIdentifier()),
        .initialOrigin = ready.initialOrigin,
        .frame = frame,
        .displacedPhysicalDisplays = ready.displacedDisplays,
        .wasRearranged = ready.wasArranged,
        .isParkedOnCorner = DisplayParking::touchesAtCornersOnly(frame, m_physicalFrames),
        .totalMilliseconds = (m_mainLoop.now() - startedAt) * 1000,
        .departureWaitMilliseconds = (departed - startedAt) * 1000,
        .createMilliseconds = ready.createMilliseconds,
        .arrangeMilliseconds = ready.arrangeMilliseconds};
    m_log->info(
        "Virtual display {} started in {:.0f} ms: frame {}, first placed at {}, rearranged {}, real displays "
        "displaced {}, corner only {}",
        ready.displayID, m_lastStart->totalMilliseconds, rectText(frame), pointText(ready.initialOrigin),
        ready.wasArranged, ready.displacedDisplays, m_lastStart->isParkedOnCorner);
    if (ready.wasArranged && ready.arrangeError != 0) {
        m_log->error("Parking the virtual display failed with CGError {}", ready.arrangeError);
    }
}

std::optional<OwnDisplay> VirtualDisplaySink::ownDisplay(std::uint32_t id) const {
    // A linear search of the desk's current list on every call; nothing is cached.
    for (const OwnDisplay& display : m_desk->ownDisplays()) {
        if (display.id == id) return display;
    }
    return std::nullopt;
}

void VirtualDisplaySink::stop() {
    if (!m_isRunning && !m_host) return;
    // Read before the reset, to log a stop that came before the host was ready.
    const bool wasStarting = m_starting.has_value();
    m_isRunning = false;
    // Dropping a pending launch ends its host.
    m_starting.reset();
    cancelDepartureTimer();
    m_desk->stopHoldingOffIdle();
    m_desk->liftPointerFence();
    m_watch.reset();
    m_arranging.reset();
    m_isReconcileScheduled = false;
    cancelCoverTimer();
    // Withdrawn before the host is ended, so even a host that has to be killed does not leave this
    // display behind.
    if (m_displayID) m_desk->withdrawDisplay(*m_displayID);
    m_cover.reset();
    const auto host = std::exchange(m_host, nullptr);
    // With a display id, the ending is tracked through m_departing; a host with none is simply
    // ended.
    if (m_displayID) {
        if (host) endHost(*host, *m_displayID);
        m_log->info("Virtual display {} stopped", *m_displayID);
    } else if (host) {
        host->end();
    }
    if (wasStarting) m_log->info("Virtual display stopped before it was ready");
    // m_departing is kept, so a following start waits for the display to leave.
    m_displayID.reset();
    m_canvas.reset();
    m_physicalFrames.clear();
    m_parkedFor.clear();
}

void VirtualDisplaySink::interrupt(Interruption interruption) {
    // Only the first failure counts, because stop clears m_isRunning. onInterruption runs after
    // stop and so sees the sink stopped.
    if (!m_isRunning) return;
    m_log->error("Virtual display interrupted: {}", rawValue(interruption));
    stop();
    if (onInterruption) onInterruption(interruption);
}

// A burst of notices makes one reconcile, on the next turn of the main loop.
void VirtualDisplaySink::scheduleReconcile() {
    if (m_isReconcileScheduled) return;
    m_isReconcileScheduled = true;
    m_mainLoop.post([this, self = std::weak_ptr(m_self)] {
        // stop clears the flag, which cancels a reconcile already posted.
        if (!self.lock() || !m_isReconcileScheduled) return;
        m_isReconcileScheduled = false;
        reconcile();
    });
}

void VirtualDisplaySink::reconcile() {
    if (!m_isRunning || !m_displayID || !m_canvas) return;
    // The host takes the display off line while it moves it; the answer reconciles again.
    if (m_arranging) return;
    const auto display = ownDisplay(*m_displayID);
    if (!display) return interrupt(Interruption::displayRemoved);
    if (m_desk->isMirrored(*m_displayID)) return interrupt(Interruption::mirrored);
    auto physical = m_desk->physicalDisplays();
    if (physical.empty()) return interrupt(Interruption::noPhysicalDisplay);
    // Displays are compared as whole lists, so any change in order or contents replans. When the
    // host is asked to move the display, its answer's reconcile finishes the job. Otherwise the
    // new list is taken as the one parked for and is not replanned until it changes again.
    if (physical != m_parkedFor) {
        if (repark(physical, *display)) return;
        m_parkedFor = physical;
    }
    m_physicalFrames = framesOf(physical);
    keepCursorOut();
    updateCover();
}

// True when the host was asked to move the display.
bool VirtualDisplaySink::repark(const std::vector<DeskDisplay>& physical, const OwnDisplay& display) {
    // There is nothing to do when no plan exists or the display already sits at the planned
    // origin. Past the rate limit the display stays where it is.
    const auto plan = DisplayParking::plan(pointSize(*m_canvas), physical, m_desk->reach());
    if (!plan || Point{display.bounds.x, display.bounds.y} == plan->spot.origin) return false;
    if (!m_recentArrangements.admit(m_mainLoop.now())) {
        m_log->error("Too many display arrangements in ten seconds; leaving the virtual display where it is");
        return false;
    }
    if (arrange(*plan)) return true;
    // A refused send is logged like a timeout, as CGError -1.
    m_log->info("Parked the virtual display again at {}: CGError -1", pointText(plan->spot.origin));
    return false;
}

// Asks the host and returns: its answer comes through the main loop, so a
// slow or silent host never stalls the frames.
bool VirtualDisplaySink::arrange(const DisplayParking::Plan& plan) {
    // A host that is gone or terminated gets no command; returning false makes repark leave the
    // display where it is.
    if (!m_host || !m_host->isProcessRunning() || m_host->isTerminated()) return false;
    if (!m_host->send(VirtualDisplayHostProtocol::arrangeCommand(plan))) return false;
    // The predicate accepts only lines that parse as Arranged. m_arranging holds the wait, which
    // stop drops.
    m_arranging = m_host->awaitLine(
        arrangeTimeout, [](const VirtualDisplayHostProtocol::Line& line) { return VirtualDisplayHostProtocol::arranged(line).has_value(); },
        [this, self = std::weak_ptr(m_self), origin = plan.spot.origin](VirtualDisplayHostConnection::Reply reply) {
            if (self.lock()) arranged(origin, reply);
        });
    return true;
}

// -1 when the host gave no answer in time.
void VirtualDisplaySink::arranged(Point origin, const VirtualDisplayHostConnection::Reply& reply) {
    m_arranging.reset();
    const auto* line = std::get_if<VirtualDisplayHostProtocol::Line>(&reply);
    // The predicate in arrange already proved the line parses, so the dereference holds.
    const std::int32_t error = line ? VirtualDisplayHostProtocol::arranged(*line)->error : -1;
    m_log->info("Parked the virtual display again at {}: CGError {}", pointText(origin), error);
    if (!m_isRunning) return;
    // m_arranging is reset first so this reconcile is not skipped. The layout read now becomes the
    // one parked for.
    m_parkedFor = m_desk->physicalDisplays();
    reconcile();
}

void VirtualDisplaySink::updateCover() {
    if (!m_isRunning || !m_displayID) return;
    const auto display = ownDisplay(*m_displayID);
    const auto screen = m_desk->screenFrame(*m_displayID);
    // The cover waits until the window system reports a screen frame equal to the display's
    // bounds; until then it stays hidden.
    if (!display || !screen || *screen != display->bounds) return hideCover();
    if (!m_cover) {
        m_cover = m_desk->makeCoverWindow(m_name + " Stage", *screen);
        m_cover->onPointerEnter = [this, self = std::weak_ptr(m_self)] {
            if (self.lock()) sendCursorBack();
        };
        // Stopping destroys the cover, which must not happen inside its own call.
        m_cover->onLost = [this, self = std::weak_ptr(m_self)] {
            m_mainLoop.post([this, self] {
                if (!self.lock()) return;
                m_log->error("The cover window was taken away and could not be made again");
                interrupt(Interruption::notCovered);
            });
        };
    }
    // The frame is read back after setting it, because the set may not take.
    if (m_cover->frame() != screen) m_cover->setFrame(*screen);
    if (m_cover->frame() != screen) {
        m_log->error("The cover window could not be given the virtual display's frame; keeping it off screen");
        return hideCover();
    }
    const bool coming = !m_cover->isVisible();
    if (coming) {
        m_cover->show();
        m_log->info("Virtual display covered {:.0f} ms after start began", (m_mainLoop.now() - m_startedAt) * 1000);
    }
    const auto bounds = m_cover->frame();
    // Success stops the screen watch. onShowingChanged fires only when the cover has just
    // appeared.
    if (bounds == display->bounds) {
        cancelCoverTimer();
        if (coming && onShowingChanged) onShowingChanged();
        return;
    }
    m_log->error("The cover window is at {}, not on the virtual display", bounds ? rectText(*bounds) : "nowhere");
    m_cover->hide();
    interrupt(Interruption::notCovered);
}

void VirtualDisplaySink::hideCover() {
    // Only a visible cover is hidden. Hiding restarts the screen watch, giving the display another
    // coverChecks ticks to come back.
    if (!m_cover || !m_cover->isVisible()) return;
    m_cover->hide();
    watchForScreen();
    if (onShowingChanged) onShowingChanged();
}

// The display has coverChecks * coverCheckInterval seconds to show up as a
// screen the cover can be put on.
void VirtualDisplaySink::watchForScreen() {
    cancelCoverTimer();
    if (isCovered()) return;
    m_coverChecksLeft = coverChecks;
    m_coverTimer = m_mainLoop.repeat(coverCheckInterval, [this, self = std::weak_ptr(m_self)] {
        if (self.lock()) checkForScreen();
    });
}

void VirtualDisplaySink::checkForScreen() {
    // Each tick reconciles, which may put up the cover. With coverChecks at 3, the third tick that
    // is still uncovered interrupts as notCovered.
    if (!m_isRunning || isCovered()) return cancelCoverTimer();
    reconcile();
    --m_coverChecksLeft;
    if (m_isRunning && !isCovered() && m_coverChecksLeft <= 0) {
        m_log->error("The window system never showed the virtual display's screen; the Stage cannot be shown on it");
        interrupt(Interruption::notCovered);
    }
}

void VirtualDisplaySink::cancelCoverTimer() {
    if (m_coverTimer) m_mainLoop.cancel(*m_coverTimer);
    m_coverTimer.reset();
}

void VirtualDisplaySink::setKeepsCursorOut(bool keepsCursorOut) {
    m_keepsCursorOut = keepsCursorOut;
    // Turning it on fences and fetches the pointer at once; turning it off lifts the fence.
    if (keepsCursorOut) return keepCursorOut();
    m_desk->liftPointerFence();
}

// Fences the display where it lies now and fetches a pointer already on it.
void VirtualDisplaySink::keepCursorOut() {
    if (!m_isRunning || !m_keepsCursorOut || !m_displayID) return;
    const auto display = ownDisplay(*m_displayID);
    if (!display) return;
    // A failed fence is only logged: sendCursorBack still runs here, and again on each pointer
    // entry to the cover.
    if (!m_desk->fencePointer(display->bounds, m_physicalFrames)) {
        m_log->error("The pointer cannot be fenced off the virtual display; it is sent back when it gets there");
    }
    sendCursorBack();
}

// Barriers stop relative motion only; absolute devices and other
// applications' warps still reach the display.
void VirtualDisplaySink::sendCursorBack() {
    if (!m_isRunning || !m_keepsCursorOut || !m_displayID) return;
    // m_cursorReturns counts returns since takeOver, which zeroes it.
    if (m_desk->sendPointerBack()) ++m_cursorReturns;
}

}  // namespace zoriva
