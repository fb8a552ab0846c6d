// The test host as a real process: its output, its exit statuses and its
// watch on the parent.
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "zoriva/foundation/ChildSpawn.hpp"

namespace zoriva::host {
namespace {

constexpr auto patience = std::chrono::seconds(10);

// Starts the test host with the given variables, `input` as its standard
// input and `output` as its standard output; returns its process id, or -1.
pid_t spawnHost(const std::vector<std::string>& variables, const Pipe& input, const Pipe& output) {
    return spawnChild({.arguments = {ZORIVA_TEST_HOST},
                       .environment = environmentWith(variables),
                       .input = input.readEnd(),
                       .output = output.writeEnd()})
        .pid;
}

// Everything the process writes until it closes its output (or patience runs out).
std::string readToEnd(int descriptor) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    char buffer[4096];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd ready{descriptor, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) continue;
        const ssize_t count = read(descriptor, buffer, sizeof buffer);
        if (count <= 0) break;
        text.append(buffer, std::size_t(count));
    }
    return text;
}

std::string readLine(int descriptor) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    char byte = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd ready{descriptor, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) continue;
        if (read(descriptor, &byte, 1) != 1) break;
        text += byte;
        if (byte == '\n') break;
    }
    return text;
}

// The exit status, or none for a process that was killed or outlived patience.
std::optional<int> exitStatus(pid_t child) {
    const auto status = awaitExit(child, patience);
    if (!status) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return std::nullopt;
    }
    if (!WIFEXITED(*status)) return std::nullopt;
    return WEXITSTATUS(*status);
}

struct HostRun {
    std::string output;
    std::optional<int> status;
};

// Runs the host with its input closed at once.
HostRun runHostProcess(const std::vector<std::string>& variables) {
    Pipe input;
    Pipe output;
    const pid_t child = spawnHost(variables, input, output);
    input.closeRead();
    input.closeWrite();
    output.closeWrite();
    if (child < 0) return {"spawn failed", std::nullopt};
    HostRun run{readToEnd(output.readEnd()), std::nullopt};
    run.status = exitStatus(child);
    return run;
}

// A host of a `width` pixels wide display serving `parent`, by default this process.
std::string hostConfiguration(pid_t parent = getpid(), int width = 1280) {
    return R"(ZORIVA_VIRTUAL_DISPLAY_HOST={"mode":"host","width":)" + std::to_string(width) +
           R"(,"height":720,"refresh":30,"vendor":1,"parent":)" + std::to_string(parent) + "}";
}

TEST(HostProcess, ProbeWritesExactlyOneLine) {
    const HostRun run = runHostProcess({R"(ZORIVA_VIRTUAL_DISPLAY_HOST={"mode":"probe"})"});
    EXPECT_EQ(run.output, "ZRHOST PROBE available=1\n");
    EXPECT_EQ(run.status, 0);
}

TEST(HostProcess, FailuresExitWithTheirCodes) {
    const struct {
        std::vector<std::string> variables;
        std::string output;
        int status;
    } cases[] = {
        {{"ZORIVA_VIRTUAL_DISPLAY_HOST=[]"},
         "ZRHOST FAILED code=2 message=the_host_configuration_is_not_a_JSON_object\n", 2},
        {{hostConfiguration(getpid(), 63)},
         "ZRHOST FAILED code=4 "
         "message=size_must_be_64...16384_pixels,_refresh_1...240_Hz,_vendor_non-zero\n", 4},
        {{hostConfiguration(), "ZORIVA_FAKE_DISPLAY=refuse"},
         "ZRHOST FAILED code=4 message=the_window_server_refused_to_create_the_display\n", 4},
    };
    for (const auto& c : cases) {
        const HostRun run = runHostProcess(c.variables);
        EXPECT_EQ(run.output, c.output);
        EXPECT_EQ(run.status, c.status) << c.output;
    }
}

TEST(HostProcess, WithoutTheVariableTheProgramStartsAsItself) {
    for (const auto& variables : {std::vector<std::string>{}, {"ZORIVA_VIRTUAL_DISPLAY_HOST="}}) {
        const HostRun run = runHostProcess(variables);
        EXPECT_EQ(run.output, "not started as a display host\n");
        EXPECT_EQ(run.status, 0);
    }
}

TEST(HostProcess, EndOfInputEndsTheHostAfterItsDisplayIsRemoved) {
    const HostRun run = runHostProcess({hostConfiguration()});
    EXPECT_TRUE(run.output.starts_with("ZRHOST READY id=7 px=1280x720 ")) << run.output;
    EXPECT_TRUE(run.output.ends_with("\ndisplay 7 removed\n")) << run.output;
    EXPECT_EQ(run.status, 0);
}

// Whoever adopted an orphaned host (init, a subreaper) is not the application.
TEST(HostProcess, AHostWhoseParentIsNotTheApplicationEndsAtOnce) {
    const HostRun run = runHostProcess({hostConfiguration(1)});
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.status, 0);
}

// The host's parent is a middle process; when it dies the host must end by
// itself although its input stays open, taking its display down first. This
// process becomes a subreaper, as a user's service manager is, so it adopts
// the orphan and can collect its status.
TEST(HostProcess, ExitsThroughItsCleanUpWhenTheParentDies) {
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    Pipe input;
    Pipe output;
    Pipe report;
    const pid_t middle = fork();
    ASSERT_GE(middle, 0);
    if (middle == 0) {
        const pid_t host = spawnHost({hostConfiguration(getpid())}, input, output);
        (void)!write(report.writeEnd(), &host, sizeof host);
        for (;;) pause();
    }
    report.closeWrite();
    output.closeWrite();
    pid_t host = -1;
    ASSERT_EQ(read(report.readEnd(), &host, sizeof host), ssize_t(sizeof host));
    ASSERT_GT(host, 0);
    EXPECT_TRUE(readLine(output.readEnd()).starts_with("ZRHOST READY "));

    kill(middle, SIGKILL);
    waitpid(middle, nullptr, 0);
    EXPECT_EQ(exitStatus(host), 0);
    EXPECT_EQ(readToEnd(output.readEnd()), "display 7 removed\n");
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
}  // namespace zoriva::host
