// The connection against real processes: the test display host built from
// the host's entry point, and a shell standing in for misbehaving hosts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <variant>

#include <unistd.h>

#include "zoriva/foundation/LogRecorder.hpp"
#include "zoriva/foundation/ManualScheduler.hpp"
#include "zoriva/sinks/VirtualDisplayHostConnection.hpp"

namespace zoriva {
namespace {

using namespace std::chrono_literals;
using Connection = VirtualDisplayHostConnection;
using Kind = Connection::Failure::Kind;
using Termination = Connection::Termination;
using Reason = Termination::Reason;
using ::testing::ElementsAre;

const VirtualDisplayHostCommand testHost{ZORIVA_TEST_HOST, {}};
const VirtualDisplayHostProtocol::Configuration display{"Zoriva", {1280, 720}, 30, {300, 170}, 1, 2, 3, {}};
// What `launch` hands a host, for tests that `run` one themselves.
const VirtualDisplayHostProtocol::Configuration served = [] {
    auto configuration = display;
    configuration.parent = getpid();
    return configuration;
}();
const std::string readyLine = "echo 'ZRHOST READY id=7 px=1x1 pt=1x1 initial=0,0 final=0,0'; ";

VirtualDisplayHostCommand shell(const std::string& script) { return {"/bin/sh", {"-c", script}}; }

// Sets an environment variable for one test.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : m_name(name) { setenv(name, value, 1); }
    ~ScopedVariable() { unsetenv(m_name); }

private:
    const char* m_name;
};

// Waits in real time until `done` holds, running what the watcher posted.
template <typename Done>
bool eventually(ManualScheduler& scheduler, Done done) {
    const auto deadline = Connection::Clock::now() + 10s;
    while (!done()) {
        if (Connection::Clock::now() > deadline) return false;
        std::this_thread::sleep_for(2ms);
        scheduler.runPending();
    }
    return true;
}

// Waits in real time until the watcher has posted the host's end to the main loop.
bool exitPosted(const ManualScheduler& scheduler) {
    const auto deadline = Connection::Clock::now() + 10s;
    while (scheduler.pendingCount() == 0) {
        if (Connection::Clock::now() > deadline) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

Kind failureOf(const std::function<void()>& action, std::string* text = nullptr) {
    try {
        action();
    } catch (const Connection::Failure& failure) {
        if (text) *text = failure.what();
        return failure.kind();
    }
    ADD_FAILURE() << "no failure";
    return Kind::notConfigured;
}

class ConnectionTest : public ::testing::Test {
protected:
    ManualScheduler scheduler;
};

TEST_F(ConnectionTest, LaunchReturnsTheReadyReportAndServesArrangeLines) {
    auto [connection, ready] = Connection::launch(testHost, display, 8, scheduler);
    EXPECT_EQ(ready.displayID, 7u);
    EXPECT_EQ(ready.pixelSize, (PixelSize{1280, 720}));
    EXPECT_EQ(ready.initialOrigin, (Point{1920, 0}));
    EXPECT_FALSE(ready.wasArranged);

    const DisplayParking::Plan plan{{{1920, 1080}, 1, {}, {1920, 1080}, 1}, {{1, {0, 0}}}};
    const auto soon = [] { return Connection::Clock::now() + 5s; };
    ASSERT_TRUE(connection->send(VirtualDisplayHostProtocol::arrangeCommand(plan)));
    // The host measures how long an arrangement took; only its outcome is compared.
    const auto outcome = [&] {
        auto arranged = VirtualDisplayHostProtocol::arranged(connection->nextLine(soon()));
        if (arranged) arranged->milliseconds = 0;
        return arranged;
    };
    EXPECT_EQ(outcome(), (VirtualDisplayHostProtocol::Arranged{0, {1920, 1080}, 0}));
    ASSERT_TRUE(connection->send("ARRANGE 100 200 1 5 0\nARRANGE 1 2 33\n"));
    for (int answer = 0; answer < 2; ++answer) {
        EXPECT_EQ(outcome(), (VirtualDisplayHostProtocol::Arranged{-1, {0, 0}, 0}));
    }

    // Ending the host's input lets it take its display down and exit by itself.
    bool exited = false;
    connection->onExit = [&] { exited = true; };
    connection->terminate();
    EXPECT_TRUE(connection->isTerminated());
    EXPECT_EQ(connection->termination(), (Termination{Reason::exited, 0}));
    EXPECT_FALSE(connection->send("ARRANGE 0 0 0\n"));
    ASSERT_TRUE(exitPosted(scheduler));
    scheduler.runPending();
    EXPECT_FALSE(exited);
}

TEST_F(ConnectionTest, RefusalsCarryTheHostsMessage) {
    auto tooSmall = display;
    tooSmall.canvas = {63, 720};
    std::string text;
    EXPECT_EQ(failureOf([&] { Connection::launch(testHost, tooSmall, 8, scheduler); }, &text), Kind::refused);
    EXPECT_EQ(text, "size must be 64...16384 pixels, refresh 1...240 Hz, vendor non-zero");

    const struct {
        std::string script;
        std::string text;
    } replies[] = {
        {"echo noise; echo 'ZRHOST FAILED code=9 message=no_display_here'; exec cat >/dev/null", "no display here"},
        {"echo 'ZRHOST FAILED code=9'; exec cat >/dev/null", "unknown"},
        {"echo 'ZRHOST PROBE available=1'; exec cat >/dev/null", "unexpected reply PROBE"},
        {"echo 'ZRHOST READY id=0 px=1x1 pt=1x1 initial=0,0 final=0,0'; exec cat >/dev/null", "unexpected reply READY"},
    };
    for (const auto& reply : replies) {
        EXPECT_EQ(failureOf([&] { Connection::launch(shell(reply.script), display, 8, scheduler); }, &text),
                  Kind::refused);
        EXPECT_EQ(text, reply.text);
    }
}

TEST_F(ConnectionTest, HostThatEndsOrNeverAnswersFails) {
    std::string text;
    EXPECT_EQ(failureOf([&] { Connection::launch(shell("exit 0"), display, 8, scheduler); }, &text), Kind::exited);
    EXPECT_EQ(text, "the display host exited before the display was ready");

    // Half a line and silence.
    const auto started = Connection::Clock::now();
    EXPECT_EQ(failureOf([&] { Connection::launch(shell("printf 'ZRHOST READ'; exec sleep 5"), display, 0.3, scheduler); },
                        &text),
              Kind::timedOut);
    EXPECT_EQ(text, "the display host did not answer in time");
    EXPECT_LT(Connection::Clock::now() - started, 2s);
}

TEST_F(ConnectionTest, TerminateKillsAHostThatIgnoresTheEndOfItsInput) {
    const ScopedVariable hang("ZORIVA_FAKE_DISPLAY", "hang");
    const auto connection = Connection::make(scheduler);
    connection->run(testHost, *VirtualDisplayHostProtocol::environmentValue(served));
    connection->terminate();
    EXPECT_TRUE(eventually(scheduler, [&] { return !connection->isProcessRunning(); }));
    EXPECT_EQ(connection->termination(), (Termination{Reason::signalled, SIGKILL}));
}

TEST_F(ConnectionTest, LaunchTimeoutKillsTheHost) {
    const ScopedVariable hang("ZORIVA_FAKE_DISPLAY", "hang");
    EXPECT_EQ(failureOf([&] { Connection::launch(testHost, display, 0.2, scheduler); }), Kind::timedOut);
}

// Each host is told QUIT and ends its own way; a signal is never taken for an exit status.
TEST_F(ConnectionTest, HostEndingByItselfIsReportedOnceOnTheMainLoopWithHowItEnded) {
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
        auto [connection, ready] = Connection::launch(c.command, display, 8, scheduler);
        int exits = 0;
        connection->onExit = [&] { ++exits; };
        ASSERT_TRUE(connection->send("QUIT\n"));
        EXPECT_TRUE(eventually(scheduler, [&] { return exits > 0; })) << c.logged;
        EXPECT_EQ(connection->termination(), c.termination);
        EXPECT_TRUE(connection->isTerminated());
        connection->processDidExit();
        connection->terminate();
        EXPECT_EQ(exits, 1);
        EXPECT_THAT(log.lines(), ElementsAre(LogLine{"sinks.host", LogLevel::error, c.logged}));
    }
}

TEST_F(ConnectionTest, ADisplayHostRefusesToStartAnother) {
    const ScopedVariable host("ZORIVA_VIRTUAL_DISPLAY_HOST", R"({"mode":"host"})");
    std::string text;
    EXPECT_EQ(failureOf([&] { Connection::launch(testHost, display, 8, scheduler); }, &text), Kind::notConfigured);
    EXPECT_EQ(text, "this process was started as a display host");
}

TEST_F(ConnectionTest, LaunchFailures) {
    std::string text;
    EXPECT_EQ(failureOf([&] { Connection::launch({"/nonexistent/zoriva", {}}, display, 8, scheduler); }, &text),
              Kind::launch);
    EXPECT_EQ(text, "the display host could not be started: No such file or directory");

    auto unencodable = display;
    unencodable.refreshRate = NAN;
    EXPECT_EQ(failureOf([&] { Connection::launch(testHost, unencodable, 8, scheduler); }, &text),
              Kind::notConfigured);
    EXPECT_EQ(text, "the display configuration could not be encoded");
}

TEST_F(ConnectionTest, SendToAHostThatClosedItsInputFailsWithoutASignal) {
    const auto connection = Connection::make(scheduler);
    connection->run(shell("exec 0<&-; echo 'ZRHOST CLOSED'; exec sleep 5"), "{}");
    EXPECT_EQ(connection->nextLine(Connection::Clock::now() + 10s).keyword, "CLOSED");
    EXPECT_FALSE(connection->send("ARRANGE 0 0 0\n"));
}

// The launch the main loop uses: it answers on a later turn of the loop.
class StartLaunchTest : public ConnectionTest {
protected:
    using Outcome = Connection::LaunchOutcome;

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

    std::optional<Outcome> outcome;
};

TEST_F(StartLaunchTest, AnswersOnTheMainLoopAndLeavesTheHostServing) {
    const auto pending = start(testHost, display);
    ASSERT_TRUE(answered());
    auto* launched = std::get_if<Connection::Launched>(&*outcome);
    ASSERT_TRUE(launched) << std::get<Connection::Failure>(*outcome).what();
    EXPECT_EQ(launched->ready.displayID, 7u);
    EXPECT_EQ(launched->ready.pixelSize, (PixelSize{1280, 720}));

    // The connection reads its later answers itself, the launch's watch being over.
    ASSERT_TRUE(launched->connection->send("ARRANGE 1 2 33\n"));
    scheduler.runPending();
    EXPECT_EQ(VirtualDisplayHostProtocol::arranged(launched->connection->nextLine(Connection::Clock::now() + 5s)),
              (VirtualDisplayHostProtocol::Arranged{-1, {0, 0}, 0}));
}

TEST_F(StartLaunchTest, DeliversEveryFailureWithItsText) {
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
        {shell("echo 'ZRHOST PROBE available=1'; exec cat >/dev/null"), display, Kind::refused,
         "unexpected reply PROBE"},
        {shell("printf 'ZRHOST READ'; exit 0"), display, Kind::exited,
         "the display host exited before the display was ready"},
        {{"/nonexistent/zoriva", {}}, display, Kind::launch,
         "the display host could not be started: No such file or directory"},
        {testHost, unencodable, Kind::notConfigured, "the display configuration could not be encoded"},
    };
    for (const auto& c : cases) {
        outcome.reset();
        const auto pending = start(c.command, c.configuration);
        ASSERT_TRUE(answered()) << c.text;
        const auto* failure = std::get_if<Connection::Failure>(&*outcome);
        ASSERT_TRUE(failure) << c.text;
        EXPECT_EQ(failure->kind(), c.kind);
        EXPECT_EQ(failure->what(), c.text);
        if (pending->connection()) {
            EXPECT_TRUE(pending->connection()->isTerminated());
        }
    }
}

// The host answers only when the test lets it; frames go on meanwhile.
TEST_F(StartLaunchTest, MainLoopKeepsRunningWhileTheHostHasNotAnswered) {
    const auto pending = start(shell("read go; " + readyLine + "exec cat >/dev/null"), display);
    int frames = 0;
    scheduler.repeat(1.0 / 30, [&] { ++frames; });
    scheduler.advance(5);
    EXPECT_EQ(frames, 150);
    EXPECT_FALSE(outcome);

    ASSERT_TRUE(pending->connection()->send("go\n"));
    ASSERT_TRUE(answered());
    EXPECT_TRUE(std::holds_alternative<Connection::Launched>(*outcome));
}

TEST_F(StartLaunchTest, HostThatNeverAnswersTimesOutOnTheLoopsClockAndIsKilled) {
    const ScopedVariable hang("ZORIVA_FAKE_DISPLAY", "hang");
    const auto pending = start(testHost, display, 8);
    const auto connection = pending->connection();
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
    scheduler.advance(0.3);
    EXPECT_TRUE(eventually(scheduler, [&] { return !connection->isProcessRunning(); }));
    EXPECT_EQ(connection->termination(), (Termination{Reason::signalled, SIGKILL}));
}

TEST_F(StartLaunchTest, DroppingAPendingLaunchEndsTheHostWithoutAnswering) {
    const ScopedVariable hang("ZORIVA_FAKE_DISPLAY", "hang");
    auto pending = start(testHost, display, 8);
    const auto connection = pending->connection();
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
    EXPECT_THAT(std::filesystem::canonical(command->executablePath).string(),
                ::testing::EndsWith("zoriva-sinks-tests"));
}

}  // namespace
}  // namespace zoriva
