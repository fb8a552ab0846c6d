/*
 * Runs runHost against the fake platform and a FakeProcess, and checks the exact lines written and
 * the exit status. FakeProcess records output lines, feeds input lines from a queue and keeps a
 * virtual clock. The tests cover the probe, failures with codes 2, 4 and 5, a parent that is gone,
 * and READY with and without an arrangement. They also cover ARRANGE lines served until QUIT and a
 * display ended by the window system. The clock moves only when the host sleeps, so timing fields
 * read 0 and the online wait costs no real time.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "FakeVirtualDisplayPlatform.hpp"
#include "zoriva/host/HostMain.hpp"

namespace zoriva::host {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// exitNow throws this so a test can catch the host's immediate exit without ending the test
// process.
struct Exited {
    int status;
};

// Virtual milliseconds that move only when the host sleeps.
class FakeProcess final : public HostProcess {
public:
    std::vector<std::string> output;
    std::deque<std::string> input;
    std::int32_t parent = 4242;  // the host's parent; 0 once it is gone
    // This holds the id the host asked to watch, so tests can check that the configured parent was
    // passed.
    std::optional<std::int32_t> watched;
    // When set, every write fails.
    bool outputBroken = false;
    double now = 0;

    bool write(std::string_view line) override {
        if (outputBroken) return false;
        output.emplace_back(line);
        return true;
    }
    std::optional<std::string> readLine() override {
        // An empty queue reads as the end of input.
        if (input.empty()) return std::nullopt;
        std::string line = input.front();
        input.pop_front();
        return line;
    }
    double milliseconds() override { return now; }
    // Sleeping only advances the clock, so waits return at once.
    void sleep(double milliseconds) override { now += milliseconds; }
    bool watchParent(std::int32_t application) override {
        watched = application;
        // Watching succeeds only for the live parent; 0 means the parent is gone, and any other
        // value stands for whoever adopted the host.
        return parent != 0 && application == parent;
    }
    // Throwing keeps the [[noreturn]] promise while letting the test go on.
    [[noreturn]] void exitNow(int status) override { throw Exited{status}; }
};

// The closing brace is left off so that tests can append an arrangement before closing the object.
const std::string host = R"({"mode":"host","width":1920,"height":1080,"refresh":60,"vendor":1,"parent":4242)";

class HostMainTest : public ::testing::Test {
protected:
    // Each call reuses the fixture's platform and process, so output and platform state build up
    // across runs within one test.
    int run(const std::string& configuration) { return runHost(configuration, platform, process); }

    FakeVirtualDisplayPlatform platform;
    FakeProcess process;
};

TEST_F(HostMainTest, ProbeAnswersInOneLine) {
    EXPECT_EQ(run(R"({"mode":"probe"})"), 0);
    // Spaces in the reason become underscores in the output line.
    platform.unavailable = "class CGVirtualDisplay is missing";
    EXPECT_EQ(run(R"({"mode":"probe"})"), 0);
    EXPECT_THAT(process.output,
                ElementsAre("ZRHOST PROBE available=1\n",
                            "ZRHOST PROBE available=0 reason=class_CGVirtualDisplay_is_missing\n"));
}

TEST_F(HostMainTest, FailuresNameTheirCodeAndExitWithIt) {
    const struct {
        std::string configuration;
        int code;
        std::string line;
    } cases[] = {
        {"[]", 2, "ZRHOST FAILED code=2 message=the_host_configuration_is_not_a_JSON_object\n"},
        {R"({"mode":"show"})", 2, "ZRHOST FAILED code=2 message=unknown_mode\n"},
        {R"({"mode":"host","width":63,"height":1080,"refresh":60,"vendor":1,"parent":4242})", 4,
         "ZRHOST FAILED code=4 "
         "message=size_must_be_64...16384_pixels,_refresh_1...240_Hz,_vendor_non-zero\n"},
    };
    for (const auto& c : cases) {
        process.output.clear();
        EXPECT_EQ(run(c.configuration), c.code) << c.configuration;
        EXPECT_THAT(process.output, ElementsAre(c.line));
    }
}

TEST_F(HostMainTest, PlatformFailuresEndWithCodeFour) {
    // An empty creation error still fails, with a generic message.
    platform.createError = "";
    EXPECT_EQ(run(host + "}"), 4);
    platform.createError = "the window server rejected the display mode";
    EXPECT_EQ(run(host + "}"), 4);
    // The newline becomes an underscore, and this reason wins over the createError set above, so
    // unavailability is checked before creating.
    platform.unavailable = "no RandR 1.5\nhere";
    EXPECT_EQ(run(host + "}"), 4);
    EXPECT_THAT(process.output,
                ElementsAre("ZRHOST FAILED code=4 message=the_display_could_not_be_created\n",
                            "ZRHOST FAILED code=4 message=the_window_server_rejected_the_display_mode\n",
                            "ZRHOST FAILED code=4 message=no_RandR_1.5_here\n"));
}

TEST_F(HostMainTest, DisplayThatNeverComesOnLineEndsWithCodeFiveAfterThreeSeconds) {
    platform.comesOnline = false;
    EXPECT_EQ(run(host + "}"), 5);
    EXPECT_THAT(process.output,
                ElementsAre("ZRHOST FAILED code=5 message=the_display_did_not_come_on_line\n"));
    // The online wait lasts 3000 virtual milliseconds, and the upper bound allows a final short
    // sleep.
    EXPECT_GE(process.now, 3000);
    EXPECT_LT(process.now, 3002);
}

// A parent other than the application is whoever adopted the orphaned host.
TEST_F(HostMainTest, GoneParentEndsQuietly) {
    // 0 is a gone parent, while 1 and 777 are adopters; in each case the host exits with 0, writes
    // nothing and leaves only display 1.
    for (const std::int32_t parent : {0, 1, 777}) {
        process.parent = parent;
        EXPECT_EQ(run(host + "}"), 0);
        EXPECT_EQ(process.watched, 4242);
        EXPECT_THAT(process.output, IsEmpty());
        EXPECT_THAT(platform.screens, ::testing::SizeIs(1));
    }
}

TEST_F(HostMainTest, ReadyWithoutArrangement) {
    EXPECT_EQ(run(host + "}"), 0);
    // The made display sits at 1920,0, right of display 1, and with no arrangement nothing is
    // configured.
    EXPECT_THAT(process.output,
                ElementsAre("ZRHOST READY id=7 px=1920x1080 pt=1920x1080 initial=1920,0 "
                            "final=1920,0 moved=0 arranged=0 cgerror=0 createms=0 arrangems=0 "
                            "mirrored=0\n"));
    EXPECT_THAT(platform.calls, IsEmpty());
}

TEST_F(HostMainTest, ReadyArrangesPinsFirstThenTheDisplay) {
    // Display 2 is pinned at 0,1080 but sits at 10,1080.
    platform.screens[2] = {{10, 1080, 800, 600}, true};   // moved off its pin
    platform.screens[3] = {{-800, 0, 800, 600}, false};   // off line: never configured
    platform.mirrored = true;
    // The calls show pins 1 and 2 configured first, pin 3 skipped because it is offline, and pin 7
    // ignored in favour of the arrangement origin given to the made display last.
    EXPECT_EQ(run(host + R"(,"arrangement":{"x":1920,"y":1080,"pins":[[1,0,0],[2,0,1080],[3,0,0],[7,5,5]]}})"), 0);
    EXPECT_THAT(platform.calls, ElementsAre("begin", "origin 1 0,0", "origin 2 0,1080",
                                            "origin 7 1920,1080", "complete"));
    EXPECT_THAT(process.output,
                ElementsAre("ZRHOST READY id=7 px=1920x1080 pt=1920x1080 initial=1920,0 "
                            "final=1920,1080 moved=2 arranged=1 cgerror=0 createms=0 arrangems=0 "
                            "mirrored=1\n"));
}

TEST_F(HostMainTest, DisplayAlreadyInPlaceIsNotArranged) {
    // The made display already sits at 1920,0, so no configuration begins even though a pin is
    // given.
    EXPECT_EQ(run(host + R"(,"arrangement":{"x":1920,"y":0,"pins":[[1,0,0]]}})"), 0);
    EXPECT_THAT(platform.calls, IsEmpty());
    EXPECT_THAT(process.output[0], ::testing::HasSubstr(" moved=0 arranged=0 cgerror=0 "));
}

TEST_F(HostMainTest, RefusedOriginCancelsTheConfiguration) {
    platform.refusedOrigin = 7;
    // The refused origin ends in cancel instead of complete, the display stays at 1920,0, and the
    // platform's code appears as cgerror.
    EXPECT_EQ(run(host + R"(,"arrangement":{"x":0,"y":1080}})"), 0);
    EXPECT_THAT(platform.calls, ElementsAre("begin", "origin 7 0,1080", "cancel"));
    EXPECT_THAT(process.output[0], ::testing::HasSubstr(" final=1920,0 moved=0 arranged=1 cgerror=1001 "));
}

TEST_F(HostMainTest, ServesArrangeLinesUntilQuit) {
    // Each malformed ARRANGE line is answered with cgerror=-1 final=0,0, "hello" gets no line at
    // all, and QUIT stops reading.
    process.input = {"ARRANGE 100 200 0", "ARRANGE 100 200 1 5 0", "ARRANGE 1 2 33",
                     "hello", "ARRANGE 0 -600 1 1 0 0", "QUIT", "ARRANGE 5 5 0"};
    EXPECT_EQ(run(host + "}"), 0);
    EXPECT_THAT(process.output,
                ElementsAre(::testing::StartsWith("ZRHOST READY "),
                            "ZRHOST ARRANGED cgerror=0 final=100,200 ms=0\n",
                            "ZRHOST ARRANGED cgerror=-1 final=0,0 ms=0\n",
                            "ZRHOST ARRANGED cgerror=-1 final=0,0 ms=0\n",
                            "ZRHOST ARRANGED cgerror=0 final=0,-600 ms=0\n"));
    // Only the line after QUIT is left unread.
    EXPECT_EQ(process.input.size(), 1u);
}

TEST_F(HostMainTest, BrokenOutputEndsWithStatusZero) {
    // A failed write never becomes an error status, so even a bad configuration ends with 0.
    process.outputBroken = true;
    EXPECT_EQ(run("[]"), 0);
    EXPECT_EQ(run(host + "}"), 0);
}

TEST_F(HostMainTest, DisplayEndedByTheWindowSystemEndsTheHostWithThree) {
    process.input = {"ARRANGE 0 0 0"};
    // run returns once input ends, but the platform keeps the termination callback the host gave
    // to createDisplay.
    ASSERT_EQ(run(host + "}"), 0);
    ASSERT_TRUE(platform.onTerminated);
    try {
        // The test calls that callback as the window system would, which makes the host exit with
        // status 3.
        platform.onTerminated();
        FAIL() << "the host did not exit";
    } catch (const Exited& exited) {
        EXPECT_EQ(exited.status, 3);
    }
}

}  // namespace
}  // namespace zoriva::host
