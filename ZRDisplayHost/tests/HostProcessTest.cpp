// The test host as a real process: its output, its exit statuses and its
// watch on the parent.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace zoriva::host {
namespace {

constexpr auto patience = std::chrono::seconds(10);

std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (!text.starts_with("ZORIVA_")) entries.push_back(text);
    }
    entries.insert(entries.end(), extra.begin(), extra.end());
    return entries;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (auto& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) == 0) {
            read = ends[0];
            write = ends[1];
        }
    }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    void closeRead() {
        if (read >= 0) close(read);
        read = -1;
    }
    void closeWrite() {
        if (write >= 0) close(write);
        write = -1;
    }
};

// Starts the test host with `input` as its standard input and `output` as its
// standard output; returns its process id, or -1.
pid_t spawnHost(const std::vector<std::string>& variables, const Pipe& input, const Pipe& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input.read, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output.write, STDOUT_FILENO);
    std::string program = ZORIVA_TEST_HOST;
    std::vector<std::string> arguments{program};
    auto environment = environmentWith(variables);
    pid_t child = -1;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, pointers(arguments).data(),
                    pointers(environment).data()) != 0) {
        child = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return child;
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
    const auto deadline = std::chrono::steady_clock::now() + patience;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return std::nullopt;
        }
        usleep(5000);
    }
    if (!WIFEXITED(status)) return std::nullopt;
    return WEXITSTATUS(status);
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
    HostRun run{readToEnd(output.read), std::nullopt};
    run.status = exitStatus(child);
    return run;
}

const std::string hostConfiguration =
    R"(ZORIVA_VIRTUAL_DISPLAY_HOST={"mode":"host","width":1280,"height":720,"refresh":30,"vendor":1})";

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
        {{R"(ZORIVA_VIRTUAL_DISPLAY_HOST={"mode":"host","width":63,"height":720,"refresh":30,"vendor":1})"},
         "ZRHOST FAILED code=4 "
         "message=size_must_be_64...16384_pixels,_refresh_1...240_Hz,_vendor_non-zero\n", 4},
        {{hostConfiguration, "ZORIVA_FAKE_DISPLAY=refuse"},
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

TEST(HostProcess, EndOfInputEndsTheHost) {
    const HostRun run = runHostProcess({hostConfiguration});
    EXPECT_TRUE(run.output.starts_with("ZRHOST READY id=7 px=1280x720 ")) << run.output;
    EXPECT_EQ(run.status, 0);
}

// The host's parent is a middle process; when it dies the host must end by
// itself although its input stays open. This process adopts the orphan so it
// can collect its status.
TEST(HostProcess, ExitsWhenTheParentDies) {
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    Pipe input;
    Pipe output;
    Pipe report;
    const pid_t middle = fork();
    ASSERT_GE(middle, 0);
    if (middle == 0) {
        const pid_t host = spawnHost({hostConfiguration}, input, output);
        (void)!write(report.write, &host, sizeof host);
        for (;;) pause();
    }
    report.closeWrite();
    output.closeWrite();
    pid_t host = -1;
    ASSERT_EQ(read(report.read, &host, sizeof host), ssize_t(sizeof host));
    ASSERT_GT(host, 0);
    EXPECT_TRUE(readLine(output.read).starts_with("ZRHOST READY "));

    kill(middle, SIGKILL);
    waitpid(middle, nullptr, 0);
    EXPECT_EQ(exitStatus(host), 0);
    EXPECT_EQ(readToEnd(output.read), "");
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
}  // namespace zoriva::host
