// The connection against real processes: the test display host built from
// the host's entry point, and a shell standing in for misbehaving hosts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <variant>

#include <unistd.h>

#include "ScopedVariable.hpp"
#include "zoriva/foundation/Eventually.hpp"
#include "zoriva/foundation/LogRecorder.hpp"
#include "zoriva/foundation/ManualScheduler.hpp"
#include "zoriva/sinks/VirtualDisplayHostConnection.hpp"
#include "zoriva/x11/testing/ProcessCensus.hpp"

namespace zoriva {
namespace {

using namespace std::chrono_literals;
using Connection = VirtualDisplayHostConnection;
using Kind = Connection::Failure::Kind;
using Termination = Connection::Termination;
using Reason = Termination::Reason;
using ::testing::ElementsAre;

// The test display host, started with no arguments.
const VirtualDisplayHostCommand testHost{ZORIVA_TEST_HOST, {}};
// A 1280 × 720 display at 30 Hz and 300 × 170 mm, with vendor 1, product 2 and serial 3, no
// arrangement plan and no parent set.
const VirtualDisplayHostProtocol::Configuration display{"Zoriva", {1280, 720}, 30, {300, 170}, 1, 2, 3, {}};
// What `startLaunch` hands a host, for tests that `run` one themselves.
const VirtualDisplayHostProtocol::Configuration served = [] {
    auto configuration = display;
    // The parent is this test process.
    configuration.parent = getpid();
    return configuration;
}();
// Prefix for shell hosts: a READY line with every required field and a non-zero id, which a launch
// accepts, printed before the script's own behaviour.
const std::string readyLine = "echo 'ZRHOST READY id=7 px=1x1 pt=1x1 initial=0,0 final=0,0'; ";

// The script runs under /bin/sh -c, so $$ inside it is the host's own pid.
VirtualDisplayHostCommand shell(const std::string& script) { return {"/bin/sh", {"-c", script}}; }

using testing::ScopedVariable;

// Runs the loop, without moving its clock, each time one of its watched
// descriptors (the host's output, its exit) has something, until `done`
// holds; false when it still does not after ten seconds.
template <typename Done>
bool eventually(ManualScheduler& scheduler, Done done) {
    return zoriva::eventually(
        [&] {
            scheduler.runPending();
            return done();
        },
        [&](std::chrono::milliseconds left) {
            // awaitReadable takes seconds as a double, so the milliseconds left are converted, for
            // example 2500 ms to 2.5. It waits in real time while the scheduler's clock does not
            // move.
            scheduler.awaitReadable(std::chrono::duration<double>(left).count());
            return true;
        },
        10s);
}

class ConnectionTest : public ::testing::Test {
protected:
    using Outcome = Connection::LaunchOutcome;

    // The outcome is stored in the fixture's outcome field. The callback must not fire during
    // startLaunch itself, since every answer is meant to come from the loop.
    std::unique_ptr<Connection::PendingLaunch> start(const VirtualDisplayHostCommand& command,
                                                     const VirtualDisplayHostProtocol::Configuration& configuration,
                                                     double timeout = 8) {
        auto pending = Connection::startLaunch(command, configuration, timeout, scheduler,
                                               [this](Outcome answer) { outcome = std::move(answer); });
        EXPECT_FALSE(outcome) << "answered inside startLaunch";
        return pending;
    }

    // Runs the loop in real time, without moving its clock, until the launch has answered.
    bool answered() {
        return eventually(scheduler, [&] { return outcome.has_value(); });
    }

    // A host started and ready; none when it failed.
    std::optional<Connection::Launched> launched(const VirtualDisplayHostCommand& command) {
        // Clearing the previous outcome first makes answered() wait for this launch's answer
        // rather than an earlier one.
        outcome.reset();
        const auto pending = start(command, display);
        if (!answered()) return std::nullopt;
        auto* ready = std::get_if<Connection::Launched>(&*outcome);
        if (!ready) return std::nullopt;
        // The Launched value is moved out and outcome cleared, so the fixture is ready for another
        // launch in the same test.
        Connection::Launched result = std::move(*ready);
        outcome.reset();
        return result;
    }

    // The next line `wanted` accepts, or why none came, read through the loop.
    std::optional<Connection::Reply> reply(Connection& connection,
                                           std::function<bool(const VirtualDisplayHostProtocol::Line&)> wanted) {
        std::optional<Connection::Reply> got;
        // The handle is kept in pending while the loop runs. Dropping it early would cancel the
        // wait, as the last block of AwaitingALineSkipsOthersAndSaysWhyNoneCame shows.
        const auto pending =
            connection.awaitLine(5, std::move(wanted), [&](Connection::Reply answer) { got = std::move(answer); });
        EXPECT_FALSE(got) << "answered inside awaitLine";
        if (!eventually(scheduler, [&] { return got.has_value(); })) return std::nullopt;
        return got;
    }

    ManualScheduler scheduler;
    std::optional<Outcome> outcome;
    // Child processes and open descriptors are counted when the fixture is built, so tests can
    // check that every host and pipe they made is gone again.
    const std::vector<std::string> children = x11::testing::childProcessIDs();
    const std::size_t descriptors = x11::testing::openDescriptorCount();
};

TEST_F(ConnectionTest, AnswersOnTheMainLoopAndLeavesTheHostServingArrangeLines) {
    const auto host = launched(testHost);
    ASSERT_TRUE(host);
    const auto& [connection, ready] = *host;
    // The ready reply carries the host's display id and the configured pixel size.
    EXPECT_EQ(ready.displayID, 7u);
    EXPECT_EQ(ready.pixelSize, (PixelSize{1280, 720}));
    EXPECT_EQ(ready.initialOrigin, (Point{1920, 0}));
    EXPECT_FALSE(ready.wasArranged);

    // The connection reads its later answers itself, the launch's watch being over.
    const DisplayParking::Plan plan{{{1920, 1080}, 1, {}, {1920, 1080}, 1}, {{1, {0, 0}}}};
    // send reports whether the command could be written to the host's input.
    ASSERT_TRUE(connection->send(VirtualDisplayHostProtocol::arrangeCommand(plan)));
    // The host measures how long an arrangement took; only its outcome is compared.
    const auto answer = [&]() -> std::optional<VirtualDisplayHostProtocol::Arranged> {
        const auto got = reply(*connection, [](const auto& line) { return line.keyword == "ARRANGED"; });
        const auto* line = got ? std::get_if<VirtualDisplayHostProtocol::Line>(&*got) : nullptr;
        auto arranged = line ? VirtualDisplayHostProtocol::arranged(*line) : std::nullopt;
        if (arranged) arranged->milliseconds = 0;
        return arranged;
    };
    // With the origin 1920, 1080 the host answers cgerror 0 and that same origin as final.
    EXPECT_EQ(answer(), (VirtualDisplayHostProtocol::Arranged{0, {1920, 1080}, 0}));
    // Two malformed ARRANGE lines in one write each get their own answer with cgerror −1 and final
    // 0,0, hence two replies read below.
    ASSERT_TRUE(connection->send("ARRANGE 100 200 1 5 0\nARRANGE 1 2 33\n"));
    for (int each = 0; each < 2; ++each) {
        EXPECT_EQ(answer(), (VirtualDisplayHostProtocol::Arranged{-1, {0, 0}, 0}));
    }
}

// Ending returns at once; the host takes its display down and exits by
// itself, and the loop reaps it and lets the connection go.
TEST_F(ConnectionTest, EndReturnsAtOnceAndTheLoopReapsTheHost) {
    std::optional<Termination> ended;
    bool exited = false;
    {
        auto host = launched(testHost);
        ASSERT_TRUE(host);
        // The connection is moved into this block, so it is released right after end while the
        // loop still has the host to reap.
        const auto connection = std::move(host->connection);
        connection->onExit = [&] { exited = true; };
        // end answers later through the loop, yet marks the connection terminated at once, so a
        // following send fails.
        connection->end([&](Termination how) { ended = how; });
        EXPECT_TRUE(connection->isTerminated());
        EXPECT_FALSE(connection->send("ARRANGE 0 0 0\n"));
    }
    EXPECT_TRUE(eventually(scheduler, [&] { return ended.has_value(); }));
    EXPECT_EQ(ended, (Termination{Reason::exited, 0}));
    // onExit is not called for a host that exits after end; only the end callback reports how it
    // ended.
    EXPECT_FALSE(exited);
    EXPECT_EQ(x11::testing::childProcessIDs(), children);
    // Even once the clean-exit patience has passed, nothing is left scheduled on the loop.
    scheduler.advance(VirtualDisplayHostConnection::cleanExitPatience.count() / 1000.0);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    EXPECT_EQ(x11::testing::openDescriptorCount(), descriptors);
}

TEST_F(ConnectionTest, EndKillsAHostThatIgnoresTheEndOfItsInputFromATimer) {
    // In hang mode the test host does not exit when its input ends, so only the kill can stop it.
    const ScopedVariable hang("ZORIVA_FAKE_DISPLAY", "hang");
    std::optional<Termination> ended;
    {
        const auto connection = Connection::make(scheduler);
        connection->run(testHost, *VirtualDisplayHostProtocol::environmentValue(served));
        connection->end([&](Termination how) { ended = how; });
        // cleanExitPatience counts milliseconds, hence the division. One millisecond short of it,
        // the host is still running.
        scheduler.advance(VirtualDisplayHostConnection::cleanExitPatience.count() / 1000.0 - 0.001);
        EXPECT_TRUE(connection->isProcessRunning());
    }
    scheduler.advance(0.001);
    // The loop keeps the connection until the killed host is reaped.
    EXPECT_TRUE(eventually(scheduler, [&] {
        // Each round moves the clock by exitCheckInterval, so the checks for the killed host's
        // exit get to run.
        scheduler.advance(Connection::exitCheckInterval);
        return ended.has_value() && scheduler.pendingCount() == 0;
    }));
    EXPECT_EQ(ended, (Termination{Reason::signalled, SIGKILL}));
    EXPECT_EQ(x11::testing::childProcessIDs(), children);
    EXPECT_EQ(x11::testing::openDescriptorCount(), descriptors);
}

// Only when the loop cannot end it: the connection's end waits for the host.
TEST_F(ConnectionTest, DroppingAConnectionThatWasNeverEndedEndsAndReapsItsHost) {
    const struct {
        const char* name;
        const char* fakeDisplay;
    } cases[] = {{"exits when told", ""}, {"ignores its input", "hang"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedVariable mode("ZORIVA_FAKE_DISPLAY", c.fakeDisplay);
        auto connection = Connection::make(scheduler);
        connection->run(testHost, *VirtualDisplayHostProtocol::environmentValue(served));
        // Dropping a connection that was never ended reaps its host inside reset. The child and
        // descriptor counts match with no loop turn, even for a host that ignores its input.
        connection.reset();
        EXPECT_EQ(x11::testing::childProcessIDs(), children);
        EXPECT_EQ(x11::testing::openDescriptorCount(), descriptors);
    }
}

// Each host is told QUIT and ends its own way; a signal is never taken for an exit status.
TEST_F(ConnectionTest, HostEndingByItselfIsReportedOnceOnTheMainLoopWithHowItEnded) {
    // The shell hosts read the QUIT line and then exit with 9 or signal themselves. The log names
    // a signal by number and name, and it gives a status only for a real exit.
    const struct {
        VirtualDisplayHostCommand command;
        Termination termination;
        std::string logged;
    } cases[] = {
        {testHost, {Reason::exited, 0}, "The display host exited by itself with status 0"},
        {shell(readyLine + "read line; exit 9"), {Reason::exited, 9},
         "The display host exited by itself with status 9"},
        {shell(readyLine + "read line; kill -KILL $$"), {Reason::signalled, SIGKILL},
         "The display host was ended by signal 9 (Killed)"},
        {shell(readyLine + "read line; kill -TERM $$"), {Reason::signalled, SIGTERM},
         "The display host was ended by signal 15 (Terminated)"},
    };
    for (const auto& c : cases) {
        const LogRecorder log;
        const auto host = launched(c.command);
        ASSERT_TRUE(host) << c.logged;
        const auto& connection = host->connection;
        int exits = 0;
        connection->onExit = [&] { ++exits; };
        ASSERT_TRUE(connection->send("QUIT\n"));
        EXPECT_TRUE(eventually(scheduler, [&] { return exits > 0; })) << c.logged;
        EXPECT_EQ(connection->termination(), c.termination);
        EXPECT_TRUE(connection->isTerminated());
        // A second exit notice given by hand does not fire onExit again, and end on a host that
        // has already exited answers on the next loop turn with the recorded termination.
        connection->processDidExit();
        std::optional<Termination> ended;
        connection->end([&](Termination how) { ended = how; });
        scheduler.runPending();
        EXPECT_EQ(ended, c.termination);
        EXPECT_EQ(exits, 1);
        EXPECT_THAT(log.lines(), ElementsAre(LogLine{"sinks.host", LogLevel::error, c.logged}));
    }
}

// A later line is awaited on the loop: lines it does not want are skipped,
// and when none comes it says why.
TEST_F(ConnectionTest, AwaitingALineSkipsOthersAndSaysWhyNoneCame) {
    const auto arranged = [](const VirtualDisplayHostProtocol::Line& line) { return line.keyword == "ARRANGED"; };
    {
        const auto connection = Connection::make(scheduler);
        // The OTHER line and the plain noise line are skipped. sleep keeps the host alive, so the
        // reply cannot be an exit.
        connection->run(shell("echo 'ZRHOST OTHER'; echo noise; echo 'ZRHOST ARRANGED cgerror=0 final=1,2'; "
                              "exec sleep 5"),
                        "{}");
        const auto got = reply(*connection, arranged);
        ASSERT_TRUE(got && std::holds_alternative<VirtualDisplayHostProtocol::Line>(*got));
        EXPECT_EQ(std::get<VirtualDisplayHostProtocol::Line>(*got).fields.at("final"), "1,2");
    }
    {
        const auto connection = Connection::make(scheduler);
        // A host that exits before printing the wanted line gives a Failure of kind exited.
        connection->run(shell("echo 'ZRHOST OTHER'; exit 0"), "{}");
        const auto got = reply(*connection, arranged);
        ASSERT_TRUE(got && std::holds_alternative<Connection::Failure>(*got));
        EXPECT_EQ(std::get<Connection::Failure>(*got).kind(), Kind::exited);
    }
    {
        const auto connection = Connection::make(scheduler);
        connection->run(shell("exec sleep 5"), "{}");
        std::optional<Connection::Reply> got;
        // The 4 s timeout runs on the scheduler's clock: nothing after 3.9 s, and a timedOut
        // failure after 4.1 s plus a loop turn.
        const auto pending = connection->awaitLine(4, arranged, [&](Connection::Reply answer) { got = answer; });
        scheduler.advance(3.9);
        EXPECT_FALSE(got);
        scheduler.advance(0.2);
        scheduler.runPending();
        ASSERT_TRUE(got && std::holds_alternative<Connection::Failure>(*got));
        EXPECT_EQ(std::get<Connection::Failure>(*got).kind(), Kind::timedOut);
    }
    {
        const auto connection = Connection::make(scheduler);
        connection->run(shell("echo 'ZRHOST ARRANGED cgerror=0 final=1,2'; exec sleep 5"), "{}");
        bool called = false;
        auto pending = connection->awaitLine(4, arranged, [&](Connection::Reply) { called = true; });
        // Dropping the handle cancels the wait, so neither the ARRANGED line nor the passing
        // timeout reaches the callback.
        pending.reset();
        scheduler.advance(5);
        scheduler.runPending();
        EXPECT_FALSE(called) << "a dropped reply still answered";
    }
}

TEST_F(ConnectionTest, SendToAHostThatClosedItsInputFailsWithoutASignal) {
    const auto connection = Connection::make(scheduler);
    // exec 0<&- closes the host's input before it prints CLOSED, so the later write meets a closed
    // pipe. send must return false rather than a signal ending the test.
    connection->run(shell("exec 0<&-; echo 'ZRHOST CLOSED'; exec sleep 5"), "{}");
    // Any line is accepted here; CLOSED only marks that the input is already gone.
    const auto closed = reply(*connection, [](const auto&) { return true; });
    ASSERT_TRUE(closed && std::holds_alternative<VirtualDisplayHostProtocol::Line>(*closed));
    EXPECT_EQ(std::get<VirtualDisplayHostProtocol::Line>(*closed).keyword, "CLOSED");
    EXPECT_FALSE(connection->send("ARRANGE 0 0 0\n"));
}

TEST_F(ConnectionTest, DeliversEveryFailureWithItsText) {
    // A width of 63 is below the host's limit of 64, and a NaN refresh rate cannot be encoded, so
    // that case fails before any process starts.
    auto tooSmall = display;
    tooSmall.canvas = {63, 720};
    auto unencodable = display;
    unencodable.refreshRate = NAN;
    const struct {
        VirtualDisplayHostCommand command;
        VirtualDisplayHostProtocol::Configuration configuration;
        Kind kind;
        std::string text;
    } cases[] = {
        {testHost, tooSmall, Kind::refused, "size must be 64...16384 pixels, refresh 1...240 Hz, vendor non-zero"},
        {shell("echo noise; echo 'ZRHOST FAILED code=9 message=no_display_here'; exec cat >/dev/null"), display,
         Kind::refused, "no display here"},
        {shell("echo 'ZRHOST FAILED code=9'; exec cat >/dev/null"), display, Kind::refused, "unknown"},
        {shell("echo 'ZRHOST PROBE available=1'; exec cat >/dev/null"), display, Kind::refused,
         "unexpected reply PROBE"},
        {shell("echo 'ZRHOST READY id=0 px=1x1 pt=1x1 initial=0,0 final=0,0'; exec cat >/dev/null"), display,
         Kind::refused, "unexpected reply READY"},
        {shell("printf 'ZRHOST READ'; exit 0"), display, Kind::exited,
         "the display host exited before the display was ready"},
        {{"/nonexistent/zoriva", {}}, display, Kind::launch,
         "the display host could not be started: No such file or directory"},
        {testHost, unencodable, Kind::notConfigured, "the display configuration could not be encoded"},
    };
    // The failure texts come from the host (underscores in a message read as spaces, a missing
    // message as unknown), from a READY line whose id 0 is refused, from output cut short without
    // a newline, or from the launch itself with the system's error text.
    for (const auto& c : cases) {
        outcome.reset();
        const auto pending = start(c.command, c.configuration);
        ASSERT_TRUE(answered()) << c.text;
        const auto* failure = std::get_if<Connection::Failure>(&*outcome);
        ASSERT_TRUE(failure) << c.text;
        EXPECT_EQ(failure->kind(), c.kind);
        EXPECT_EQ(failure->what(), c.text);
        // A failure found before any process exists leaves no connection. Where there is one, it
        // must already be terminated.
        if (pending->connection()) {
            EXPECT_TRUE(pending->connection()->isTerminated());
        }
    }
}

TEST_F(ConnectionTest, ADisplayHostRefusesToStartAnother) {
    // The variable holds the shape environmentValue writes for a host, so this process counts as a
    // display host. startLaunch refuses, still answering through the loop.
    const ScopedVariable host("ZORIVA_VIRTUAL_DISPLAY_HOST", R"({"mode":"host"})");
    const auto pending = start(testHost, display);
    ASSERT_TRUE(answered());
    const auto* failure = std::get_if<Connection::Failure>(&*outcome);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), Kind::notConfigured);
    EXPECT_EQ(failure->what(), std::string("this process was started as a display host"));
}

// The host answers only when the test lets it; frames go on meanwhile.
TEST_F(ConnectionTest, MainLoopKeepsRunningWhileTheHostHasNotAnswered) {
    // The shell waits for a go line before printing READY, so the launch stays open while the
    // clock moves.
    const auto pending = start(shell("read go; " + readyLine + "exec cat >/dev/null"), display);
    int frames = 0;
    scheduler.repeat(1.0 / 30, [&] { ++frames; });
    scheduler.advance(5);
    // A repeat every 1/30 s over 5 s of loop time gives 150 frames.
    EXPECT_EQ(frames, 150);
    EXPECT_FALSE(outcome);

    ASSERT_TRUE(pending->connection()->send("go\n"));
    ASSERT_TRUE(answered());
    EXPECT_TRUE(std::holds_alternative<Connection::Launched>(*outcome));
}

TEST_F(ConnectionTest, HostThatNeverAnswersTimesOutOnTheLoopsClockAndIsKilled) {
    const ScopedVariable hang("ZORIVA_FAKE_DISPLAY", "hang");
    const auto pending = start(testHost, display, 8);
    const auto connection = pending->connection();
    // The 8 s timeout is on the loop's clock: nothing at 7.99 s, and the timedOut failure arrives
    // inside the advance that reaches 8 s.
    scheduler.advance(7.99);
    EXPECT_FALSE(outcome);
    scheduler.advance(0.01);
    ASSERT_TRUE(outcome);
    const auto* failure = std::get_if<Connection::Failure>(&*outcome);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), Kind::timedOut);
    EXPECT_EQ(failure->what(), std::string("the display host did not answer in time"));

    // Its input is closed at once; the kill waits on the loop, not on the caller.
    EXPECT_TRUE(connection->isTerminated());
    EXPECT_TRUE(connection->isProcessRunning());
    // The host is killed only after more loop time passes, here 0.3 s, and is then reaped in real
    // time.
    scheduler.advance(0.3);
    EXPECT_TRUE(eventually(scheduler, [&] { return !connection->isProcessRunning(); }));
    EXPECT_EQ(connection->termination(), (Termination{Reason::signalled, SIGKILL}));
}

TEST_F(ConnectionTest, DroppingAPendingLaunchEndsTheHostWithoutAnswering) {
    const ScopedVariable hang("ZORIVA_FAKE_DISPLAY", "hang");
    auto pending = start(testHost, display, 8);
    const auto connection = pending->connection();
    // Dropping the pending launch terminates and kills the host. Its callback is never called,
    // even once the 8 s timeout would have passed.
    pending.reset();
    EXPECT_TRUE(connection->isTerminated());
    scheduler.advance(0.3);
    EXPECT_TRUE(eventually(scheduler, [&] { return !connection->isProcessRunning(); }));
    EXPECT_EQ(connection->termination(), (Termination{Reason::signalled, SIGKILL}));
    scheduler.advance(10);
    EXPECT_FALSE(outcome);
}

TEST(CurrentExecutable, IsThisProgramWithItsArguments) {
    const auto command = VirtualDisplayHostCommand::currentExecutable();
    ASSERT_TRUE(command);
    // canonical resolves symbolic links, so the check holds when the test binary is started
    // through a link.
    EXPECT_THAT(std::filesystem::canonical(command->executablePath).string(),
                ::testing::EndsWith("zoriva-sinks-tests"));
}

}  // namespace
}  // namespace zoriva
