/*
 * Runs spawnChild, awaitExit and environmentWith against real processes. A shell child gets its
 * standard streams and one extra descriptor wired to pipes. A program that cannot run, or an empty
 * request, fails at once with an errno. awaitExit either times out or returns the wait status, and
 * environmentWith edits a copy of the current environment by name.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "zoriva/foundation/ChildSpawn.hpp"

namespace zoriva {
namespace {

using namespace std::chrono_literals;

// Everything written to the pipe until its last writer closes it.
std::string readAll(Pipe& pipe) {
    // Closing the test's own write end first is what lets read reach end of file once the child's
    // copies close; otherwise read would wait forever.
    pipe.closeWrite();
    std::string text;
    char buffer[256];
    // Reads until read returns 0 at end of file, or -1 on error.
    for (ssize_t count; (count = read(pipe.readEnd(), buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(count));
    return text;
}

// Input, output, error and the kept descriptor reach the program, which
// is found in PATH and sees exactly the environment it was given.
TEST(ChildSpawn, TheProgramGetsItsDescriptorsAndEnvironment) {
    Pipe input, output, errors, kept;
    const SpawnedChild child =
        spawnChild({.arguments = {"sh", "-c", "read line; echo \"$line $GREETING\"; echo to-error >&2; echo kept >&3"},
                    .environment = {"GREETING=hello", "PATH=/usr/bin:/bin"},
                    .input = input.readEnd(),
                    .output = output.writeEnd(),
                    .errors = errors.writeEnd(),
                    .keepDescriptor = kept.writeEnd()});
    // When the pid is not positive, child.error is printed as the failure message.
    ASSERT_GT(child.pid, 0) << child.error;
    ASSERT_EQ(write(input.writeEnd(), "line\n", 5), 5);
    // After the one line, closing the write end leaves the child no further input to wait for.
    input.closeWrite();
    const auto status = awaitExit(child.pid, 10s);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_EQ(readAll(output), "line hello\n");
    EXPECT_EQ(readAll(errors), "to-error\n");
    EXPECT_EQ(readAll(kept), "kept\n");
}

TEST(ChildSpawn, AProgramThatCannotRunIsReportedAtOnce) {
    const SpawnedChild missing = spawnChild({.arguments = {"/nonexistent/zoriva"}, .environment = {}});
    EXPECT_EQ(missing.pid, -1);
    EXPECT_EQ(missing.error, ENOENT);
    // A request with no arguments is rejected with EINVAL.
    EXPECT_EQ(spawnChild({}).error, EINVAL);
}

TEST(ChildSpawn, AwaitExitWaitsForTheEndOrGivesUp) {
    const SpawnedChild sleeper =
        spawnChild({.arguments = {"/bin/sh", "-c", "exec sleep 30"}, .environment = {"PATH=/usr/bin:/bin"}});
    ASSERT_GT(sleeper.pid, 0);
    // awaitExit returns an empty result when the wait times out.
    EXPECT_FALSE(awaitExit(sleeper.pid, 20ms)) << "still running";
    kill(sleeper.pid, SIGTERM);
    const auto status = awaitExit(sleeper.pid, 10s);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM);
}

TEST(ChildSpawn, EnvironmentWithReplacesAndRemovesByName) {
    setenv("ZORIVA_SPAWN_KEPT", "1", 1);
    setenv("ZORIVA_SPAWN_REPLACED", "old", 1);
    setenv("ZORIVA_SPAWN_GONE", "1", 1);
    // The first list adds or replaces NAME=value entries and the second removes entries by name.
    // Variables named in neither list are kept from the process environment.
    const auto environment = environmentWith({"ZORIVA_SPAWN_REPLACED=new"}, {"ZORIVA_SPAWN_GONE"});
    const auto has = [&](const std::string& entry) {
        // Counting rather than finding also catches an entry that appears twice.
        return std::count(environment.begin(), environment.end(), entry);
    };
    EXPECT_EQ(has("ZORIVA_SPAWN_KEPT=1"), 1);
    EXPECT_EQ(has("ZORIVA_SPAWN_REPLACED=new"), 1);
    EXPECT_EQ(has("ZORIVA_SPAWN_REPLACED=old"), 0);
    EXPECT_EQ(has("ZORIVA_SPAWN_GONE=1"), 0);
    unsetenv("ZORIVA_SPAWN_KEPT");
    unsetenv("ZORIVA_SPAWN_REPLACED");
    unsetenv("ZORIVA_SPAWN_GONE");
}

}  // namespace
}  // namespace zoriva
