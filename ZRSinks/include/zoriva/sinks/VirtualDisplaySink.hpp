// The output that puts the Stage on a virtual display of its own, which a
// meeting application shares as a screen. Starting it launches a display
// host (this executable again) that makes a display exactly the canvas's
// size, parked off a corner of the real desk; a cover window over the whole
// display then shows every presented picture. The sink follows the desk:
// when real displays change it parks the display again; when the display
// goes, is mirrored, loses every real display beside it or cannot be
// covered, it stops and reports an interruption.
//
// `start` returns as soon as the host is launched, so the main loop never
// waits for a display to go or to come: the sink runs from then on but shows
// nothing until the host reports its display ready. A start that fails after
// `start` returned ends in an interruption: `hostExited` when the host failed
// or did not answer in time, `mirrored` and `noPhysicalDisplay` as their
// start errors say, and `notCovered` for a display that came up at the wrong
// size.
//
// Main thread only. Times are media-clock seconds from the scheduler.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "zoriva/foundation/Scheduler.hpp"
#include "zoriva/sinks/DisplayParking.hpp"
#include "zoriva/sinks/RecentArrangements.hpp"
#include "zoriva/sinks/VirtualDisplayDesk.hpp"
#include "zoriva/sinks/VirtualDisplayHostCommand.hpp"
#include "zoriva/sinks/VirtualDisplayHostConnection.hpp"
#include "zoriva/sinks/VirtualDisplayOutput.hpp"
#include "zoriva/sinks/VirtualDisplayStart.hpp"

namespace spdlog {
class logger;
}

namespace zoriva {

class VirtualDisplaySink final : public VirtualDisplayOutput {
public:
    using StartError = VirtualDisplayStartError;
    using StartReport = VirtualDisplayStartReport;
    using Interruption = VirtualDisplayInterruption;

    static constexpr double hostTimeout = 8;           // seconds for the host's first answer
    static constexpr double departureTimeout = 3;      // seconds a display may take to go
    static constexpr double departureCheckInterval = 0.005;  // seconds
    static constexpr double arrangeTimeout = 4;        // seconds for an ARRANGED answer
    static constexpr double coverCheckInterval = 0.1;  // seconds
    static constexpr int coverChecks = 50;
    static constexpr std::int64_t smallestSide = 64;    // canvas pixels
    static constexpr std::int64_t largestSide = 16384;
    static constexpr std::string_view activityReason = "Zoriva is showing the Stage on its virtual display";

    // `mainLoop` must outlive the sink. Without `hostCommand` the host is this
    // executable with this process's arguments.
    VirtualDisplaySink(std::string name, Scheduler& mainLoop, std::unique_ptr<VirtualDisplayDesk> desk,
                       std::optional<VirtualDisplayHostCommand> hostCommand = std::nullopt);
    // Stops the sink.
    ~VirtualDisplaySink() override;
    VirtualDisplaySink(const VirtualDisplaySink&) = delete;
    VirtualDisplaySink& operator=(const VirtualDisplaySink&) = delete;

    SinkKind kind() const override { return SinkKind::virtualDisplay; }
    // From `start` until `stop` or an interruption, including while starting.
    bool isRunning() const override { return m_isRunning; }
    // Running, but the host's display is not ready yet.
    bool isStarting() const { return m_starting.has_value(); }
    // Shows the picture on the cover window: waiting while the cover is not
    // on the display, failed once the cover cannot be drawn into. The cover
    // coming up or going calls onShowingChanged.
    [[nodiscard]] PresentResult present(const std::shared_ptr<Surface>& surface) override;
    // Throws StartError for what it can tell at once; nothing stays running
    // after a start that threw.
    void start(PixelSize canvas) override;
    // The display leaves the desk before its cover, so no viewer sees what
    // lies behind the cover meanwhile.
    void stop() override;

    // Switched off, the window system's reason, or a host that cannot run;
    // none when a virtual display can be made.
    std::optional<std::string> unavailabilityReason() const override;
    std::optional<std::uint32_t> cgDisplayID() const override { return m_displayID; }
    bool isOwnDisplay(std::uint32_t cgDisplayID) const override;

    const std::string& name() const { return m_name; }
    std::optional<PixelSize> canvas() const { return m_canvas; }
    const std::optional<StartReport>& lastStart() const { return m_lastStart; }
    // The display's bounds now; none while it is not on line.
    std::optional<Rect> displayFrame() const;
    // The cover window exists and is on screen.
    bool isCovered() const;
    // Other applications' windows lying on the virtual display.
    std::vector<StrayWindow> strayWindows() const;
    // Keeps the presenter's pointer off the virtual display; on by default.
    bool keepsCursorOut() const { return m_keepsCursorOut; }
    void setKeepsCursorOut(bool keepsCursorOut);
    // How many times the pointer was sent back since the last start.
    int cursorReturns() const { return m_cursorReturns; }
    // A sink switched off refuses to start (StartError switchedOff).
    void setSwitchedOff(bool switchedOff) { m_isSwitchedOff = switchedOff; }
    bool isSwitchedOff() const { return m_isSwitchedOff; }

    // Takes every display of ours off the desk and returns their numbers:
    // a host that was killed leaves its display behind. Only while no host
    // of this application runs, as at the application's start.
    std::vector<std::uint32_t> removeStaleDisplays();

private:
    struct Launched {
        std::shared_ptr<VirtualDisplayHostConnection> host;
        VirtualDisplayHostProtocol::Ready ready;
        std::uint32_t serialNumber = 0;
    };
    // What a start carries from `start` until the host's display is ready.
    struct Starting {
        VirtualDisplayHostCommand command;
        double startedAt = 0;
        double departed = 0;
        std::vector<DeskDisplay> physical{};
        std::optional<DisplayParking::Plan> plan{};
        std::uint32_t serialNumber = 0;
        std::unique_ptr<VirtualDisplayHostConnection::PendingLaunch> launch{};
    };
    using Step = void (VirtualDisplaySink::*)();

    std::optional<VirtualDisplayHostCommand> hostCommand() const;
    void awaitDepartures(Step next);
    void checkDepartures();
    bool isAnyDepartingOnLine() const;
    void forgetDepartures();
    void cancelDepartureTimer();
    void launchAfterDepartures();
    void launchFor(std::vector<DeskDisplay> physical);
    void launchWithOtherSerial();
    void launchHost(std::uint32_t serialNumber);
    void hostAnswered(VirtualDisplayHostConnection::LaunchOutcome outcome);
    void finishStart(const Launched& launched);
    void failStart(const StartError& error);
    void endHost(VirtualDisplayHostConnection& host, std::uint32_t displayID);
    void clearAfter(VirtualDisplayHostConnection& host);
    void takeOver(const Launched& launched, PixelSize canvas, std::vector<DeskDisplay> physical, double startedAt);
    void report(const Launched& launched, double startedAt, double departed);
    std::optional<OwnDisplay> ownDisplay(std::uint32_t id) const;

    void scheduleReconcile();
    void reconcile();
    bool repark(const std::vector<DeskDisplay>& physical, const OwnDisplay& display);
    bool arrange(const DisplayParking::Plan& plan);
    void arranged(Point origin, const VirtualDisplayHostConnection::Reply& reply);
    void updateCover();
    void hideCover();
    void watchForScreen();
    void checkForScreen();
    void cancelCoverTimer();
    void keepCursorOut();
    void sendCursorBack();
    void interrupt(Interruption interruption);

    std::string m_name;
    Scheduler& m_mainLoop;
    std::unique_ptr<VirtualDisplayDesk> m_desk;
    std::optional<VirtualDisplayHostCommand> m_hostCommand;
    std::shared_ptr<spdlog::logger> m_log;
    // Tasks posted to the main loop hold this weakly and do nothing once it is gone.
    std::shared_ptr<VirtualDisplaySink*> m_self;

    bool m_isRunning = false;
    bool m_isSwitchedOff = false;
    bool m_keepsCursorOut = true;
    int m_cursorReturns = 0;
    std::optional<std::uint32_t> m_displayID;
    std::optional<PixelSize> m_canvas;
    std::optional<StartReport> m_lastStart;
    std::shared_ptr<VirtualDisplayHostConnection> m_host;
    std::optional<Starting> m_starting;
    std::optional<Scheduler::TimerID> m_departureTimer;
    double m_departureDeadline = 0;
    Step m_afterDepartures = nullptr;
    std::unique_ptr<CoverWindow> m_cover;
    std::optional<Scheduler::TimerID> m_coverTimer;
    int m_coverChecksLeft = 0;
    double m_startedAt = 0;
    std::unique_ptr<VirtualDisplayDesk::Watch> m_watch;
    bool m_isReconcileScheduled = false;
    std::vector<Rect> m_physicalFrames;
    std::vector<DeskDisplay> m_parkedFor;
    RecentArrangements m_recentArrangements;
    // The host's answer to the arrangement asked of it last.
    std::unique_ptr<VirtualDisplayHostConnection::PendingReply> m_arranging;
    // Displays whose host was ended but which may still be on line.
    std::set<std::uint32_t> m_departing;
};

}  // namespace zoriva
