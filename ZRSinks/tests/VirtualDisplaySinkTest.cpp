// The virtual display sink's rules over a desk the test sets and the display
// host's real entry point over its fake window system (a real child process):
// start refusals, the start that leaves the main loop free, the report, the
// serial rule, the cover, re-parking and its allowance, and each
// interruption.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "FakeVirtualDisplayDesk.hpp"
#include "ScopedVariable.hpp"
#include "zoriva/foundation/LogRecorder.hpp"
#include "zoriva/foundation/ManualScheduler.hpp"
#include "zoriva/foundation/MemorySurface.hpp"
#include "zoriva/sinks/VirtualDisplaySink.hpp"
#include "zoriva/x11/testing/ProcessCensus.hpp"

namespace zoriva {
namespace {

using ::testing::HasSubstr;
using Kind = VirtualDisplayStartError::Kind;
using testing::FakeDeskState;
using testing::FakeVirtualDisplayDesk;

// The fake host's display is number 7; the test puts it where the plan parks it.
constexpr std::uint32_t madeID = 7;
// The one real display that every fixture starts with: display 1 at the origin, 1920 by 1080.
const DeskDisplay mainDisplay{1, {0, 0, 1920, 1080}, true};
// The ready line below reports final=1920,1080 to match, and the stray-window, pointer and cover
// checks compare against this frame.
const Rect parked{1920, 1080, 1920, 1080};  // bottom-right of the main display

// A host that answers as the shell script says.
VirtualDisplayHostCommand shell(const std::string& script) { return {"/bin/sh", {"-c", script}}; }

// The fake host's ready answer, with first placement at 1920,0 and final placement at the parked
// corner. The size fields follow, and the trailing "; " lets a caller append more shell commands.
std::string readyLine(const std::string& fields) {
    return "echo 'ZRHOST READY id=7 initial=1920,0 final=1920,1080 " + fields + "'; ";
}

// Pixel and point sizes both match the 1080p canvas, so the sink accepts the display; 1280x720
// sends it down the wrong-size path instead.
const std::string rightSize = "px=1920x1080 pt=1920x1080";

using testing::ScopedVariable;

// Matches by substring, so one call can count several distinct messages; tests compare exact
// counts to catch a message logged twice.
std::int64_t countLines(const LogRecorder& log, const std::string& text) {
    const auto lines = log.lines();
    return std::count_if(lines.begin(), lines.end(),
                         [&](const LogLine& line) { return line.text.find(text) != std::string::npos; });
}

// Each test gets a fresh loop and desk state, shared between the test and the fake desk, so the
// test can change what the sink sees. The sink takes the loop and desk by reference in its
// initializer, so both must stay declared above it.
class VirtualDisplaySinkTest : public ::testing::Test {
protected:
    // Every interruption from the fixture's sink is recorded in order, so a test can check that
    // there was exactly one and which kind.
    VirtualDisplaySinkTest() {
        desk->physical = {mainDisplay};
        sink.onInterruption = [this](VirtualDisplayInterruption why) { interruptions.push_back(why); };
    }

    // Starts at 1920 x 1080; the display comes on line where it is parked.
    void startParked() {
        // Returns with the host still starting; the main loop is never blocked waiting for it.
        sink.start(PixelSize::p1080);
        // The sink looks its display up on the desk, so the test puts it there with the
        // first-choice serial at the parked frame before the ready answer is handled.
        desk->own = {{madeID, 0x07800438, parked}};
        // Turns the loop without moving its clock, so no start deadline can fire while the real
        // host is slow.
        ASSERT_TRUE(turnUntil([&] { return !sink.isStarting(); })) << "the host never answered";
        // Runs whatever the ready answer queued, so the cover and report are in place before the
        // test looks.
        loop.runPending();
    }

    // Stops the sink and waits, on the loop but in real time, for its host to
    // take its display down and exit by itself.
    void stopAndLetTheHostGo() {
        // Stop returns at once; the host exits on its own afterwards.
        sink.stop();
        // The host is gone once the child process list matches the snapshot the fixture took.
        ASSERT_TRUE(turnUntil([&] { return x11::testing::childProcessIDs() == childrenBefore; }));
    }

    // The extra sink shares the fixture's desk but not its interruption handler; tests that need
    // interruptions wire `onInterruption` themselves.
    VirtualDisplaySink sinkWith(const VirtualDisplayHostCommand& command) {
        return {"Zoriva", loop, std::make_unique<FakeVirtualDisplayDesk>(desk), command};
    }

    // Moves the loop's clock a frame at a time, for hosts being killed and
    // reaped, until `done` holds.
    bool advanceUntil(const std::function<bool()>& done) {
        // The deadline is in real time, because reaping a killed child depends on the real
        // process, not on the loop's clock.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // Each step is one frame, so timeouts on the loop's clock fire in order, as they would
            // while frames play.
            loop.advance(1.0 / 30);
            // Yields so the child can run and exit between steps.
            std::this_thread::yield();
        }
        return true;
    }

    // Every host ended and reaped, and nothing left waiting on the loop.
    bool isSettled() {
        // Used after stops and failures to prove no host lingers and no timer or watch remains
        // queued.
        return x11::testing::childProcessIDs() == childrenBefore && loop.pendingCount() == 0;
    }

    // The host's answers and exit reach the sink through the main loop's
    // watches: runs the loop, without moving its clock, whenever one has
    // something, until `done` holds.
    bool turnUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Runs already-delivered work first, so a condition that is met at once returns without
        // waiting.
        loop.runPending();
        while (!done()) {
            const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0) return false;
            // Blocks for up to the remaining real time until a watched descriptor, such as the
            // host's output, has data.
            loop.awaitReadable(left);
            loop.runPending();
        }
        return true;
    }

    ManualScheduler loop;
    // Shared: the test changes this state and the fake desk reads it, so a change takes effect on
    // the sink's next look.
    std::shared_ptr<FakeDeskState> desk = std::make_shared<FakeDeskState>();
    // Launches the fake display host named by the ZORIVA_TEST_HOST macro, with no arguments.
    VirtualDisplaySink sink{"Zoriva", loop, std::make_unique<FakeVirtualDisplayDesk>(desk),
                            VirtualDisplayHostCommand{ZORIVA_TEST_HOST, {}}};
    std::vector<VirtualDisplayInterruption> interruptions;
    LogRecorder log;
    // Taken as the fixture is built; later compared with the current child list to show every
    // launched host was reaped.
    const std::vector<std::string> childrenBefore = x11::testing::childProcessIDs();
};

// Each refusal must throw synchronously with its kind and leave nothing behind: no host, no cover
// and no change watch.
TEST_F(VirtualDisplaySinkTest, RefusesToStartWithoutWhatADisplayNeeds) {
    struct Case {
        const char* name;
        std::function<void(FakeDeskState&, VirtualDisplaySink&)> arrange;
        PixelSize canvas;
        Kind kind;
    };
    // The bounds are 63 and 16385, one step outside the 64 and 16384 that the identity test
    // accepts.
    const Case cases[] = {
        {"switched off", [](FakeDeskState&, VirtualDisplaySink& s) { s.setSwitchedOff(true); }, PixelSize::p1080,
         Kind::switchedOff},
        {"no RandR", [](FakeDeskState& d, VirtualDisplaySink&) { d.unavailable = "no RandR"; }, PixelSize::p1080,
         Kind::unavailable},
        {"too narrow", [](FakeDeskState&, VirtualDisplaySink&) {}, {63, 1080}, Kind::invalidCanvas},
        {"too tall", [](FakeDeskState&, VirtualDisplaySink&) {}, {1920, 16385}, Kind::invalidCanvas},
        {"no real display", [](FakeDeskState& d, VirtualDisplaySink&) { d.physical.clear(); }, PixelSize::p1080,
         Kind::noPhysicalDisplay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto state = std::make_shared<FakeDeskState>();
        state->physical = {mainDisplay};
        // Each case gets its own sink over a fresh desk, so a switch-off or a cleared display list
        // cannot leak into the next case.
        VirtualDisplaySink refusing("Zoriva", loop, std::make_unique<FakeVirtualDisplayDesk>(state),
                                    VirtualDisplayHostCommand{ZORIVA_TEST_HOST, {}});
        c.arrange(*state, refusing);
        try {
            refusing.start(c.canvas);
            // Reached only when start did not throw.
            ADD_FAILURE() << "started";
        } catch (const VirtualDisplayStartError& error) {
            EXPECT_EQ(error.kind(), c.kind) << error.what();
        }
        EXPECT_FALSE(refusing.isRunning());
        EXPECT_FALSE(state->cover.exists);
        // `changed` is the desk's change callback; it stays empty when the sink never subscribed.
        EXPECT_FALSE(state->changed);
    }
}

// A host path that cannot be run is known at construction, without any start.
TEST_F(VirtualDisplaySinkTest, AHostThatCannotRunMakesTheSinkUnavailable) {
    VirtualDisplaySink missing("Zoriva", loop, std::make_unique<FakeVirtualDisplayDesk>(desk),
                               VirtualDisplayHostCommand{"/nonexistent/zoriva", {}});
    // The reason names the host path, so the log points at the binary.
    EXPECT_EQ(missing.unavailabilityReason(), "the display host at /nonexistent/zoriva cannot be run");
    EXPECT_EQ(sink.unavailabilityReason(), std::nullopt);
    sink.setSwitchedOff(true);
    // Switching off becomes the reason even when the host can run.
    EXPECT_EQ(sink.unavailabilityReason(), "switched off");
}

// One start with the fake host, checked through the report, the cover, the idle hold, the log and
// a presented frame.
TEST_F(VirtualDisplaySinkTest, StartsParkedAndCoveredAndReportsIt) {
    startParked();

    ASSERT_TRUE(sink.isRunning());
    EXPECT_EQ(sink.cgDisplayID(), madeID);
    ASSERT_TRUE(sink.lastStart());
    const VirtualDisplayStartReport& report = *sink.lastStart();
    EXPECT_EQ(report.displayID, madeID);
    EXPECT_EQ(report.serialNumber, 0x07800438u);
    EXPECT_GT(report.hostProcessID, 0);
    // Taken from the ready line's initial field; it differs from the final frame, which is why
    // wasRearranged is true.
    EXPECT_EQ(report.initialOrigin, (Point{1920, 0}));
    EXPECT_EQ(report.frame, parked);
    EXPECT_TRUE(report.wasRearranged);
    EXPECT_TRUE(report.isParkedOnCorner);
    EXPECT_TRUE(desk->cover.isVisible);
    EXPECT_EQ(desk->cover.frame, parked);
    EXPECT_EQ(desk->cover.title, "Zoriva Stage");
    EXPECT_EQ(desk->idleHeldOff, "Zoriva is showing the Stage on its virtual display");
    // "0 ms" because turnUntil never moves the loop's clock, and durations are measured on that
    // clock.
    EXPECT_EQ(countLines(log, "Virtual display 7 started in 0 ms: frame 1920x1080+1920+1080, first placed at "
                              "1920,0, rearranged true, real displays displaced 0, corner only true"),
              1);
    EXPECT_EQ(countLines(log, "Virtual display covered 0 ms after start began"), 1);

    // A running, covered sink shows the frame, and the cover counts one presentation.
    EXPECT_EQ(sink.present(MemorySurface::make(1920, 1080)), PresentResult::shown);
    EXPECT_EQ(desk->cover.presented, 1);
}

// Display 9 already holds the first-choice serial for 1080p, so the new display must take the
// other serial.
TEST_F(VirtualDisplaySinkTest, ASerialStillOnLineMakesTheNextDisplayTakeTheOtherSerial) {
    desk->own = {{9, 0x07800438, {5000, 0, 1920, 1080}}};
    sink.start(PixelSize::p1080);
    ASSERT_TRUE(turnUntil([&] { return !sink.isStarting(); }));
    ASSERT_TRUE(sink.lastStart());
    EXPECT_EQ(sink.lastStart()->serialNumber, 0x87800438u);
}

// A repeated start with an unchanged canvas keeps the same host, neither restarting it nor logging
// a stop.
TEST_F(VirtualDisplaySinkTest, StartingAgainAtTheSameCanvasKeepsTheDisplay) {
    startParked();
    const auto host = sink.lastStart()->hostProcessID;
    sink.start(PixelSize::p1080);
    EXPECT_EQ(sink.lastStart()->hostProcessID, host);
    EXPECT_EQ(countLines(log, "stopped"), 0);
}

// After stop the sink is idle and the cover is gone. No desk watch or idle hold is left, and no
// interruption is raised, because the stop was requested.
TEST_F(VirtualDisplaySinkTest, StopEndsTheHostAndDropsTheCover) {
    startParked();
    sink.stop();
    EXPECT_FALSE(sink.isRunning());
    EXPECT_FALSE(desk->cover.exists);
    EXPECT_FALSE(desk->changed);
    EXPECT_EQ(sink.cgDisplayID(), std::nullopt);
    EXPECT_EQ(desk->idleHeldOff, std::nullopt);
    EXPECT_TRUE(sink.isOwnDisplay(madeID));  // departing until the next start has waited for it
    EXPECT_EQ(countLines(log, "Virtual display 7 stopped"), 1);
    EXPECT_TRUE(interruptions.empty());
}

// A display removed, mirrored, or left with no real display each ends the sink with exactly one
// interruption of its own kind.
TEST_F(VirtualDisplaySinkTest, EachLossOfTheDeskInterruptsOnceAndStops) {
    struct Case {
        const char* name;
        std::function<void(FakeDeskState&)> change;
        VirtualDisplayInterruption expected;
    };
    const Case cases[] = {
        {"display gone", [](FakeDeskState& d) { d.own.clear(); }, VirtualDisplayInterruption::displayRemoved},
        {"mirrored", [](FakeDeskState& d) { d.mirrored = true; }, VirtualDisplayInterruption::mirrored},
        {"no real display", [](FakeDeskState& d) { d.physical.clear(); },
         VirtualDisplayInterruption::noPhysicalDisplay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets what the previous case changed, so each case starts from one real display and an
        // empty record.
        desk->mirrored = false;
        desk->physical = {mainDisplay};
        interruptions.clear();
        log.clear();
        startParked();
        ASSERT_TRUE(sink.isRunning());
        c.change(*desk);
        desk->changed();
        desk->changed();  // a burst makes one reconcile
        loop.runPending();
        EXPECT_EQ(interruptions, std::vector{c.expected});
        EXPECT_FALSE(sink.isRunning());
        EXPECT_FALSE(desk->cover.exists);
        // `rawValue` gives the enum's name as logged, for example "mirrored".
        EXPECT_EQ(countLines(log, "Virtual display interrupted: " + std::string(rawValue(c.expected))), 1);
        desk->own.clear();  // the host took its display with it
    }
}

// A host killed from outside is noticed through the loop. The sink then removes its display from
// the desk and gives back the room exactly once.
TEST_F(VirtualDisplaySinkTest, AHostThatDiesInterruptsAndItsDisplayAndRoomAreGivenBack) {
    startParked();
    ASSERT_EQ(kill(sink.lastStart()->hostProcessID, SIGKILL), 0);
    // Waits for both the interruption and the removal, since they may arrive in different loop
    // turns.
    ASSERT_TRUE(turnUntil([&] { return !interruptions.empty() && !desk->removed.empty(); }));
    EXPECT_EQ(interruptions, std::vector{VirtualDisplayInterruption::hostExited});
    EXPECT_FALSE(sink.isRunning());
    EXPECT_EQ(desk->removed, std::vector<std::uint32_t>{madeID});
    EXPECT_EQ(desk->roomGivenBack, 1);
    EXPECT_EQ(countLines(log, "Virtual display interrupted: hostExited"), 1);
}

TEST_F(VirtualDisplaySinkTest, KeepsThePointerOffTheDisplayWhileRunning) {
    startParked();
    // The fence covers the parked frame, and the only real display is the one the pointer may be
    // sent back to.
    EXPECT_EQ(desk->fence, parked);
    EXPECT_EQ(desk->fenceRealFrames, std::vector<Rect>{mainDisplay.frame});

    // An absolute jump gets past barriers: entering the cover sends it back.
    desk->pointer = {2000, 1500};
    ASSERT_TRUE(desk->coverWindow && desk->coverWindow->onPointerEnter);
    desk->coverWindow->onPointerEnter();
    // The main display ends at pixel 1919,1079; the jump point lies to the right of and below it,
    // so its nearest real point is that corner.
    EXPECT_EQ(desk->pointer, (Point{1919, 1079}));
    EXPECT_EQ(sink.cursorReturns(), 1);

    // A display notice finds it there too.
    desk->pointer = {3000, 2000};
    // A desk change notice checks the pointer as well, catching a move that raised no enter event.
    desk->changed();
    loop.runPending();
    EXPECT_EQ(desk->pointer, (Point{1919, 1079}));
    EXPECT_EQ(sink.cursorReturns(), 2);

    // Turning the guard off lowers the fence and leaves a pointer on the display where it is,
    // without counting a return.
    sink.setKeepsCursorOut(false);
    EXPECT_EQ(desk->fence, std::nullopt);
    desk->pointer = {2000, 1500};
    desk->coverWindow->onPointerEnter();
    EXPECT_EQ(desk->pointer, (Point{2000, 1500}));
    EXPECT_EQ(sink.cursorReturns(), 2);

    // Turning the guard back on raises the fence and sends the pointer back at once.
    sink.setKeepsCursorOut(true);
    EXPECT_EQ(desk->fence, parked);
    EXPECT_EQ(desk->pointer, (Point{1919, 1079}));
    // Stop lowers the fence, even with the guard on.
    sink.stop();
    EXPECT_EQ(desk->fence, std::nullopt);
}

// Any display of ours on the desk is removed when asked, and their ids are returned in the order
// they were found.
TEST_F(VirtualDisplaySinkTest, StaleDisplaysOfOursAreRemovedOnRequest) {
    desk->own = {{9, 0x07800438, {5000, 0, 1920, 1080}}, {11, 0x050002D0, {0, 2000, 1280, 720}}};
    EXPECT_EQ(sink.removeStaleDisplays(), (std::vector<std::uint32_t>{9, 11}));
    EXPECT_EQ(desk->removed, (std::vector<std::uint32_t>{9, 11}));
    EXPECT_TRUE(desk->own.empty());
}

// A desk with no screen for the display cannot be covered. The sink waits five seconds on the
// loop's clock before giving up.
TEST_F(VirtualDisplaySinkTest, ADisplayWithoutAScreenForFiveSecondsIsNotCovered) {
    desk->hasScreen = false;
    startParked();
    // At 4.95 s the deadline has not passed; the next 0.1 s crosses it.
    loop.advance(4.95);
    EXPECT_TRUE(sink.isRunning());
    EXPECT_TRUE(interruptions.empty());
    loop.advance(0.1);
    EXPECT_EQ(interruptions, std::vector{VirtualDisplayInterruption::notCovered});
    EXPECT_EQ(countLines(log, "never showed the virtual display's screen"), 1);
}

// The window system holds the cover on the main display instead of the parked frame. The cover is
// kept hidden there, and the five-second deadline then ends the sink.
TEST_F(VirtualDisplaySinkTest, ACoverTheWindowSystemKeepsElsewhereStaysHiddenUntilNotCovered) {
    desk->cover.forcedFrame = Rect{0, 0, 1920, 1080};
    startParked();
    EXPECT_FALSE(desk->cover.isVisible);
    EXPECT_GE(countLines(log, "The cover window could not be given the virtual display's frame"), 1);
    loop.advance(5.05);
    EXPECT_EQ(interruptions, std::vector{VirtualDisplayInterruption::notCovered});
    EXPECT_EQ(countLines(log, "Virtual display interrupted: notCovered"), 1);
    EXPECT_FALSE(desk->cover.exists);
}

// Layouts whose plans all differ from where the display sits.
std::vector<DeskDisplay> wideMain() { return {{1, {0, 0, 2560, 1440}, true}}; }
// With two displays side by side the box is 3840 by 1080, so the plan parks at 3840,1080; the wide
// main parks at 2560,1440. Alternating them forces a re-park on each change.
std::vector<DeskDisplay> twoDisplays() { return {mainDisplay, {2, {1920, 0, 1920, 1080}, false}}; }

// Four arrangements, counting the start's own at time 0, fit in ten seconds; a fifth is refused
// until the window has passed.
TEST_F(VirtualDisplaySinkTest, ReparksAtMostFourTimesInTenSeconds) {
    startParked();  // the start arranged once, at time 0
    const auto parked = [&] { return countLines(log, "Parked the virtual display again at "); };
    // Each change is answered by the host through the loop before the next.
    const auto changeTo = [&](std::vector<DeskDisplay> physical, std::int64_t parkedAfter) {
        desk->physical = std::move(physical);
        desk->changed();
        return turnUntil([&] { return parked() == parkedAfter; });
    };
    ASSERT_TRUE(changeTo(twoDisplays(), 1));
    ASSERT_TRUE(changeTo(wideMain(), 2));
    ASSERT_TRUE(changeTo(twoDisplays(), 3));
    // The first and third re-parks both went to 3840,1080 with the host's zero error code.
    EXPECT_EQ(countLines(log, "Parked the virtual display again at 3840,1080: CGError 0"), 2);
    ASSERT_TRUE(changeTo(wideMain(), 3));
    EXPECT_EQ(countLines(log, "Too many display arrangements in ten seconds"), 1);
    // Past ten seconds on the loop's clock, one more re-park goes through.
    loop.advance(10.1);
    ASSERT_TRUE(changeTo(twoDisplays(), 4));
    EXPECT_TRUE(sink.isRunning());
}

// A re-park grows the desk to fit the new corner; a host killed after it must give that room back
// once.
TEST_F(VirtualDisplaySinkTest, AHostKilledAfterAReparkGivesBackTheRoomItGrewTheDeskTo) {
    startParked();
    desk->physical = twoDisplays();
    desk->changed();
    // The re-park must be complete before the host is killed.
    ASSERT_TRUE(turnUntil([&] { return countLines(log, "Parked the virtual display again at 3840,1080: CGError 0") == 1; }));
    ASSERT_EQ(kill(sink.lastStart()->hostProcessID, SIGKILL), 0);
    ASSERT_TRUE(turnUntil([&] { return desk->roomGivenBack > 0; }));
    EXPECT_EQ(desk->roomGivenBack, 1);
}

// A host that is slow to move its display, or never does, holds nothing up:
// the frames go on, and the answer, or its deadline, is taken when it comes.
TEST_F(VirtualDisplaySinkTest, AnArrangementLeavesTheMainLoopFreeUntilTheHostAnswers) {
    // A named FIFO holds the host back until the test writes to it; the process id in the name
    // keeps parallel runs apart.
    const std::string gate = ::testing::TempDir() + "/zoriva-arrange-gate-" + std::to_string(getpid());
    ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
    const struct {
        std::string afterArrange;
        bool opensGate;
        std::string logged;
    } cases[] = {
        {"read go < " + gate + "; echo 'ZRHOST ARRANGED cgerror=0 final=3840,1080'; ", true, "CGError 0"},
        {"", false, "CGError -1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        LogRecorder recorded;
        // The host sends its ready line, reads the arrange request from its input, and then
        // answers or not. Afterwards it swallows input until the sink closes it.
        auto slow = sinkWith(shell(readyLine(rightSize) + "read arrange; " + c.afterArrange +
                                     "while read line; do :; done"));
        slow.start(PixelSize::p1080);
        desk->own = {{madeID, 0x07800438, parked}};
        ASSERT_TRUE(turnUntil([&] { return !slow.isStarting(); }));
        loop.runPending();
        desk->physical = twoDisplays();
        desk->changed();

        int frames = 0;
        // A 30 fps ticker shows whether the loop keeps its frames while the arrangement is
        // outstanding.
        const auto ticking = loop.repeat(1.0 / 30, [&] { ++frames; });
        // Three seconds of frames, each of which must run on its own step.
        for (int frame = 1; frame <= 90; ++frame) {
            loop.advance(1.0 / 30);
            ASSERT_EQ(frames, frame) << "the loop missed a frame while the host arranges";
        }
        EXPECT_EQ(countLines(recorded, "Parked the virtual display again"), 0);
        if (c.opensGate) {
            // Blocks until the host, already in `read go < gate`, has the FIFO open for reading.
            const int opened = open(gate.c_str(), O_WRONLY);
            ASSERT_GE(opened, 0);
            ASSERT_EQ(write(opened, "go\n", 3), 3);
            close(opened);
        } else {
            // Moves the loop's clock exactly to the arrange deadline, so the sink gives up and
            // logs its own error.
            loop.advance(VirtualDisplaySink::arrangeTimeout);
        }
        ASSERT_TRUE(turnUntil([&] { return countLines(recorded, "Parked the virtual display again") == 1; }));
        EXPECT_EQ(countLines(recorded, "Parked the virtual display again at 3840,1080: " + c.logged), 1);
        EXPECT_TRUE(slow.isRunning());
        // Cancels the ticker before the sink stops, so nothing counts frames after the case.
        loop.cancel(ticking);
        slow.stop();
        desk->physical = {mainDisplay};
        desk->own.clear();
    }
    unlink(gate.c_str());
    EXPECT_TRUE(interruptions.empty());
}

// Window 1 is another application's window on the parked frame. Window 2 lies off the display, and
// window 3 is this process's own; only the first is stray.
TEST_F(VirtualDisplaySinkTest, StrayWindowsAreOtherApplicationsWindowsOnTheDisplay) {
    startParked();
    desk->windows = {{.id = 1, .ownerName = "firefox", .ownerProcessID = 4000, .frame = {2000, 1200, 400, 300}},
                     {.id = 2, .ownerName = "xterm", .ownerProcessID = 4001, .frame = {100, 100, 400, 300}},
                     {.id = 3, .ownerName = "zoriva", .ownerProcessID = std::int32_t(getpid()), .frame = parked}};
    EXPECT_EQ(sink.strayWindows(), (std::vector<StrayWindow>{{1, "firefox", 4000, {2000, 1200, 400, 300}}}));
}

// The host is held back until the test opens its gate: the sink runs but
// shows nothing, and the main loop turns every frame meanwhile.
TEST_F(VirtualDisplaySinkTest, StartingLeavesTheMainLoopFreeUntilTheHostIsReady) {
    // The host reads the gate before printing its ready line, so the start stays pending until the
    // test writes.
    const std::string gate = ::testing::TempDir() + "/zoriva-host-gate-" + std::to_string(getpid());
    ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
    auto gated = sinkWith(shell("read go < " + gate + "; " + readyLine(rightSize) + "exec cat >/dev/null"));
    gated.start(PixelSize::p1080);
    // A pending start already counts as running, but not as started.
    EXPECT_TRUE(gated.isRunning());
    EXPECT_TRUE(gated.isStarting());

    int frames = 0;
    loop.repeat(1.0 / 30, [&] { ++frames; });
    // Sixty frames, or two seconds on the loop's clock, must each run while the host is held.
    for (int frame = 1; frame <= 60; ++frame) {
        loop.advance(1.0 / 30);
        ASSERT_EQ(frames, frame) << "the loop missed a frame while the host starts";
    }
    // Until the host is ready there is nothing to show on, so present reports waiting, not shown.
    EXPECT_EQ(gated.present(MemorySurface::make(1920, 1080)), PresentResult::waiting);
    EXPECT_TRUE(gated.isStarting());
    EXPECT_FALSE(gated.lastStart());
    // Cover, presentation and idle hold all wait for the ready answer.
    EXPECT_FALSE(desk->cover.exists);
    EXPECT_EQ(desk->cover.presented, 0);
    EXPECT_EQ(desk->idleHeldOff, std::nullopt);

    const int opened = open(gate.c_str(), O_WRONLY);
    ASSERT_GE(opened, 0);
    ASSERT_EQ(write(opened, "go\n", 3), 3);
    close(opened);
    // The FIFO can be removed now, because the host already has it open.
    unlink(gate.c_str());
    desk->own = {{madeID, 0x07800438, parked}};
    ASSERT_TRUE(turnUntil([&] { return !gated.isStarting(); }));
    loop.runPending();
    EXPECT_TRUE(gated.isRunning());
    ASSERT_TRUE(gated.lastStart());
    EXPECT_EQ(gated.lastStart()->displayID, madeID);
    // The loop's clock moved exactly 60 × 1/30 s = 2 s, and turnUntil adds nothing, so the start
    // took 2000 ms.
    EXPECT_NEAR(gated.lastStart()->totalMilliseconds, 2000, 0.001);  // on the loop's clock
    EXPECT_TRUE(desk->cover.isVisible);
    EXPECT_TRUE(interruptions.empty());
}

// What goes wrong once `start` has returned ends in the nearest interruption,
// logged, with the sink stopped and every host it launched gone.
TEST_F(VirtualDisplaySinkTest, AStartThatFailsLaterEndsInAnInterruption) {
    struct Case {
        const char* name;
        VirtualDisplayHostCommand command;
        VirtualDisplayInterruption expected;
        std::string logged;
        bool clearsUnnamed;  // the host ended before naming its display, which it may have left
    };
    // Two hosts end before naming a display (a FAILED answer and a bare exit). One names a
    // mirrored display; one comes up at the wrong size on both tries.
    const Case cases[] = {
        {"refused", shell("echo 'ZRHOST FAILED code=4 message=no_room'; exec cat >/dev/null"),
         VirtualDisplayInterruption::hostExited, "The virtual display could not start: no room", true},
        {"exited", shell("exit 3"), VirtualDisplayInterruption::hostExited,
         "The virtual display could not start: the display host exited before the display was ready", true},
        {"mirrored", shell(readyLine(rightSize + " mirrored=1") + "exec cat >/dev/null"),
         VirtualDisplayInterruption::mirrored, "The virtual display could not start: the virtual display came up mirrored",
         false},
        {"wrong size twice", shell(readyLine("px=1280x720 pt=1280x720") + "exec cat >/dev/null"),
         VirtualDisplayInterruption::notCovered,
         "The virtual display could not start: the virtual display came up as 1280×720, wanted 1920×1080", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        interruptions.clear();
        log.clear();
        // Resets the desk's counters so each case's single removal and room return can be checked
        // alone.
        desk->unservedRemovals = 0;
        desk->roomGivenBack = 0;
        auto failing = sinkWith(c.command);
        // The fixture's handler is wired in, because `sinkWith` leaves the new sink without one.
        failing.onInterruption = [this](VirtualDisplayInterruption why) { interruptions.push_back(why); };
        failing.start(PixelSize::p1080);
        ASSERT_TRUE(turnUntil([&] { return !interruptions.empty(); }));
        EXPECT_EQ(interruptions, std::vector{c.expected});
        EXPECT_FALSE(failing.isRunning());
        EXPECT_FALSE(failing.isStarting());
        EXPECT_FALSE(desk->cover.exists);
        EXPECT_EQ(countLines(log, c.logged), 1);
        EXPECT_EQ(countLines(log, "Virtual display interrupted: " + std::string(rawValue(c.expected))), 1);
        // A host that ends by itself is gone before its patience runs out on
        // the loop's clock, however slowly it exits in real time.
        EXPECT_TRUE(turnUntil([&] { return x11::testing::childProcessIDs() == childrenBefore; }));
        // Then the loop's clock runs until no host or queued work remains.
        EXPECT_TRUE(advanceUntil([&] { return isSettled(); }));
        // Only a host that ended before naming its display makes the sink clear a display it might
        // have left, and give the room back.
        EXPECT_EQ(desk->unservedRemovals, c.clearsUnnamed ? 1 : 0);
        EXPECT_EQ(desk->roomGivenBack, c.clearsUnnamed ? 1 : 0);
    }
}

// A display of the wrong size is retried once with the other serial. When the retry comes up wrong
// too, the sink gives up as not covered.
TEST_F(VirtualDisplaySinkTest, ADisplayOfTheWrongSizeIsTriedOnceMoreWithTheOtherSerial) {
    auto wrong = sinkWith(shell(readyLine("px=1280x720 pt=1280x720") + "exec cat >/dev/null"));
    wrong.onInterruption = [this](VirtualDisplayInterruption why) { interruptions.push_back(why); };
    wrong.start(PixelSize::p1080);
    ASSERT_TRUE(turnUntil([&] { return !interruptions.empty(); }));
    // Two lines: one for the first try and one for the retry.
    EXPECT_EQ(countLines(log, "Virtual display came up as 1280×720, wanted 1920×1080"), 2);
    EXPECT_EQ(interruptions, std::vector{VirtualDisplayInterruption::notCovered});
}

TEST_F(VirtualDisplaySinkTest, AHostThatNeverAnswersEndsInHostExitedAtTheDeadlineLeavingNothing) {
    // The fake host reads this variable, and "hang" makes it never answer; the variable is
    // restored when the test ends.
    const ScopedVariable hang("ZORIVA_FAKE_DISPLAY", "hang");
    // Counted before the start, to show the host's pipes are all closed afterwards.
    const std::size_t descriptors = x11::testing::openDescriptorCount();
    sink.start(PixelSize::p1080);
    // One hundredth of a second short of the deadline, the start is still pending.
    loop.advance(VirtualDisplaySink::hostTimeout - 0.01);
    EXPECT_TRUE(sink.isStarting());
    EXPECT_TRUE(interruptions.empty());
    loop.advance(0.01);
    // Runs the work the deadline queued, which raises the interruption.
    loop.runPending();
    EXPECT_EQ(interruptions, std::vector{VirtualDisplayInterruption::hostExited});
    EXPECT_FALSE(sink.isRunning());
    EXPECT_EQ(countLines(log, "The virtual display could not start: the display host did not answer in time"), 1);

    // The host ignores its closed input, so it is killed after the patience and reaped by the loop.
    EXPECT_TRUE(advanceUntil([&] { return isSettled(); }));
    EXPECT_EQ(x11::testing::openDescriptorCount(), descriptors);
    EXPECT_FALSE(desk->cover.exists);
    // No change watch is left on the desk.
    EXPECT_FALSE(desk->changed);
}

// A stop during either wait of a start (for the host, or for the last display to go) ends the
// start quietly. Neither deadline fires later.
TEST_F(VirtualDisplaySinkTest, StopWhileStartingLeavesNothingBehind) {
    struct Case {
        const char* name;
        const char* fakeDisplay;
        std::vector<OwnDisplay> stillOnLine;  // a display of an earlier start, not gone yet
    };
    const Case cases[] = {
        {"waiting for the host", "hang", {}},
        {"waiting for the last display to go", "", {{madeID, 0x07800438, parked}}},
    };
    // Counted once, before all cases; each case must come back to it.
    const std::size_t descriptors = x11::testing::openDescriptorCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A real start and stop come first, so the next start has a previous display to wait on.
        startParked();
        stopAndLetTheHostGo();
        desk->own = c.stillOnLine;
        const ScopedVariable mode("ZORIVA_FAKE_DISPLAY", c.fakeDisplay);
        sink.start(PixelSize::p1080);
        // One second in, the start is still waiting in both cases.
        loop.advance(1);
        ASSERT_TRUE(sink.isStarting());
        sink.stop();
        EXPECT_FALSE(sink.isRunning());
        EXPECT_FALSE(sink.isStarting());
        EXPECT_EQ(countLines(log, "Virtual display stopped before it was ready"), 1);
        EXPECT_TRUE(advanceUntil([&] { return isSettled(); }));
        // Moving past both deadlines shows that neither fires once the start was stopped.
        loop.advance(VirtualDisplaySink::hostTimeout + VirtualDisplaySink::departureTimeout);
        EXPECT_EQ(x11::testing::openDescriptorCount(), descriptors);
        EXPECT_FALSE(sink.isRunning());
        EXPECT_FALSE(desk->cover.exists);
        EXPECT_TRUE(interruptions.empty());
        desk->own.clear();
        log.clear();
    }
}

// The next start waits on the loop for the last display to go, three
// seconds at most, and then removes it itself.
TEST_F(VirtualDisplaySinkTest, StartingAgainWaitsOnTheLoopForTheLastDisplayToGo) {
    // Each case gives when the old display leaves, how long the start should wait, and how many
    // stale removals to expect.
    struct Case {
        const char* name;
        double goesAfter;  // seconds; none within the wait when above it
        double waited;
        int removedStale;
    };
    // Gone at 1.5 s, the start waits exactly that long. Still there at 5 s, it waits the full
    // departure timeout and removes the display itself.
    const Case cases[] = {
        {"goes in time", 1.5, 1.5, 0},
        {"still on line", 5, VirtualDisplaySink::departureTimeout, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startParked();
        stopAndLetTheHostGo();
        desk->removed.clear();
        log.clear();
        sink.start(PixelSize::p1080);  // display 7 is still on line
        EXPECT_TRUE(sink.isStarting());
        // The sink checks the desk for the old display at this interval.
        const double step = VirtualDisplaySink::departureCheckInterval;
        // Steps until just under the shorter of the two times; the half-step margin absorbs
        // rounding in the summed steps.
        for (double waited = 0; waited < std::min(c.goesAfter, c.waited) - step / 2; waited += step) {
            loop.advance(step);
        }
        // The display leaves only when that falls within the wait.
        if (c.goesAfter <= c.waited) desk->own.clear();
        // One more step: the sink sees the display gone, or reaches the departure timeout and
        // removes it.
        loop.advance(step);
        // The logged "3 s" is the departure timeout.
        EXPECT_EQ(countLines(log, "Virtual display 7 is still on line 3 s after its host was ended"), c.removedStale);
        EXPECT_EQ(desk->removed.size(), std::size_t(c.removedStale));
        // The new host's display appears on the desk, so the start can finish.
        desk->own = {{madeID, 0x07800438, parked}};
        ASSERT_TRUE(turnUntil([&] { return !sink.isStarting(); }));
        ASSERT_TRUE(sink.lastStart());
        // Allows two check intervals of slack around the expected wait.
        EXPECT_NEAR(sink.lastStart()->departureWaitMilliseconds, c.waited * 1000, 2 * step * 1000);
        EXPECT_TRUE(sink.isRunning());
        sink.stop();
        desk->own.clear();
    }
}

}  // namespace
}  // namespace zoriva
