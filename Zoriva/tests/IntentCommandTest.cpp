/*
 * Runs the built zoriva executable as a child process against the fixture's server, pointing it at
 * the fixture's root through ZORIVA_INSTANCE_ROOT. The event loop runs while the child lives so
 * that the in-process server can answer it. The tests pin the command's exit codes: 0 when all
 * were applied or on a plain start that brings the instance forward, 1 when something was refused,
 * 2 when a token does not parse, 3 when no instance runs. They also pin its stdout and stderr
 * text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include "InstanceFixture.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;
using testing::InstanceFixture;
using testing::runEventLoopUntil;

// status stays -1 when the process did not exit normally, as after a crash.
struct Finished {
    int status = -1;
    std::string out;
    std::string errors;
};

class IntentCommandTest : public InstanceFixture {
protected:
    // Runs the zoriva executable with the fixture's instance root while
    // the event loop serves the instance.
    Finished runZoriva(const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ZORIVA_INSTANCE_ROOT", QString::fromStdString(runtime.path().string()));
        process.setProcessEnvironment(environment);
        process.start(ZORIVA_BINARY, arguments);
        // The server answers only on this thread's loop, so waiting in waitForFinished alone would
        // leave the child blocked.
        EXPECT_TRUE(runEventLoopUntil([&] { return process.state() == QProcess::NotRunning; }));
        // Once NotRunning is reached this returns at once; it only settles the process state
        // before its output is read.
        process.waitForFinished(1000);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
    }
};

TEST_F(IntentCommandTest, HandsEveryTokenToTheRunningInstanceAndSaysWhatBecameOfIt) {
    startServer();
    // Each token is echoed with its outcome, one line per token and in the same order.
    const Finished run = runZoriva({"--intent", "setRoute:virtualDisplay:true", "setShared:true:edid-10AC:A0B1",
                                    "goLive"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.out,
              "setRoute:virtualDisplay:true: applied\n"
              "setShared:true:edid-10AC:A0B1: applied\n"
              "goLive: applied\n");
    EXPECT_THAT(intents, ElementsAre(UserIntent{intent::SetRoute{SinkKind::virtualDisplay, true}},
                                     UserIntent{intent::SetShared{DisplayID{"edid-10AC:A0B1"}, true}},
                                     UserIntent{intent::GoLive{}}));
}

TEST_F(IntentCommandTest, ATokenThatDoesNotParseStopsEverythingBeforeAnythingIsSent) {
    startServer();
    // Every bad token is reported on stderr, not just the first, and nothing at all is sent, so
    // even the valid goLive and panic never reach the server; a token with a newline is refused
    // whole rather than split into two lines.
    const Finished run = runZoriva({"--intent", "goLive", "setCanvas:1920x", "panic", "spotlight:a\nb"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.errors, "zoriva: not an intent: setCanvas:1920x\nzoriva: not an intent: spotlight:a\nb\n");
    EXPECT_TRUE(intents.empty());
}

TEST_F(IntentCommandTest, SaysSoWhenNoInstanceRuns) {
    // No startServer here, so nothing listens at the fixture's root.
    const Finished run = runZoriva({"--intent", "goLive"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.errors, "zoriva: Zoriva is not running\n");
}

TEST_F(IntentCommandTest, ReportsTheTokensTheInstanceRefusedWithTheReason) {
    startServer();
    refusal = "no output could start: the display host did not answer in time";
    // A refusal gives exit status 1 and shows the reason in parentheses after "refused".
    const Finished run = runZoriva({"--intent", "goLive"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "goLive: refused (no output could start: the display host did not answer in time)\n");
}

TEST_F(IntentCommandTest, ASecondPlainZorivaBringsTheFirstForward) {
    startServer();
    // With no arguments, the second process sends a show request instead of intents, and reports
    // this on stderr while still exiting 0.
    const Finished run = runZoriva({});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "zoriva: Zoriva already runs for this user; brought it forward\n");
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(intents.empty());
}

}  // namespace
}  // namespace zoriva
