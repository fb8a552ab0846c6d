/*
 * Tests a store that keeps string and boolean settings in a JSON file, covering where the file
 * lives, how values and their kinds survive a restart, how a broken or unreadable file is set
 * aside, how other kinds of value are kept, and how failed writes are reported and retried. Each
 * store is built on a settings path and a shared ManualScheduler, and may also be given a write
 * function. Setters answer at once while a writer thread saves whole documents. flush waits for
 * that writer, and runPending then delivers on the test thread what the writer posted, such as
 * onWritesWorking. Several tests also depend on a store finishing its last write when it is
 * destroyed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "QSettingsStore.hpp"
#include "zoriva/foundation/TemporaryDirectory.hpp"
#include "zoriva/foundation/LogRecorder.hpp"
#include "zoriva/foundation/ManualScheduler.hpp"

namespace zoriva {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing::TemporaryDirectory;
using namespace std::chrono_literals;

// Reads the file byte for byte, so binary contents with an embedded NUL compare exactly.
std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

// Sorted so results can be compared with a fixed vector; "settings.json" sorts before
// "settings.json.broken-…" because it is a prefix of it.
std::vector<std::filesystem::path> filesIn(const std::filesystem::path& directory) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

class QSettingsStoreTest : public ::testing::Test {
protected:
    // Runs what the writer's thread told, once every change so far has reached the disk or failed.
    void written(QSettingsStore& store) {
        // Flush must come first: until the writer has finished, nothing it tells has reached the
        // main loop for runPending to run.
        ASSERT_TRUE(store.flush(5s));
        mainLoop.runPending();
    }

    // Shared by every store in a test; its pending work runs only when written() calls runPending.
    ManualScheduler mainLoop;
    TemporaryDirectory config;
    // With an absolute config home this resolves to <config>/zoriva/settings.json and the home
    // argument goes unused; the folder itself is not created here.
    std::filesystem::path file = QSettingsStore::settingsFile(config.path().string(), "/home/nobody");
};

TEST(QSettingsStorePathTest, FollowsXdgConfigHomeAndFallsBackToDotConfig) {
    struct Case {
        std::optional<std::string> xdgConfigHome;
        std::string file;
    };
    // Only an absolute XDG_CONFIG_HOME is used; unset, empty or relative all fall back to
    // <home>/.config, e.g. "relative" gives /home/ada/.config/zoriva/settings.json.
    const std::vector<Case> cases = {
        {"/srv/config", "/srv/config/zoriva/settings.json"},
        {std::nullopt, "/home/ada/.config/zoriva/settings.json"},
        {"", "/home/ada/.config/zoriva/settings.json"},
        {"relative", "/home/ada/.config/zoriva/settings.json"},
    };
    for (const Case& c : cases) {
        // Prints "-" for an unset value so a failing case can be told apart.
        EXPECT_EQ(QSettingsStore::settingsFile(c.xdgConfigHome, "/home/ada"), c.file) << c.xdgConfigHome.value_or("-");
    }
}

TEST_F(QSettingsStoreTest, KeepsStringsAndBooleansWithTheirKindsAcrossRuns) {
    // Quotes, a newline and a non-ASCII letter check that the text survives JSON escaping
    // unchanged.
    const std::string state = R"({"version":1,"scenes":[{"name":"Zoë \"demo\"\n"}]})";
    {
        QSettingsStore store(file, mainLoop);
        EXPECT_EQ(store.string("core.state.v1"), std::nullopt);
        store.setString("core.state.v1", state);
        store.setBoolean("hasCompletedOnboarding", true);
        store.setBoolean("app.zoriva.capture.didRequestScreenAccess", false);
        store.setString("app.zoriva.hud.topLeft", "true");
    }
    // No flush was called, so these values are only on disk if the first store wrote everything
    // before its destructor returned.
    QSettingsStore again(file, mainLoop);
    EXPECT_EQ(again.string("core.state.v1"), state);
    EXPECT_EQ(again.boolean("hasCompletedOnboarding"), true);
    EXPECT_EQ(again.boolean("app.zoriva.capture.didRequestScreenAccess"), false);
    EXPECT_EQ(again.string("app.zoriva.hud.topLeft"), "true");
    // Kinds are not converted: the string "true" is no boolean, and the stored true is no string.
    EXPECT_EQ(again.boolean("app.zoriva.hud.topLeft"), std::nullopt);
    EXPECT_EQ(again.string("hasCompletedOnboarding"), std::nullopt);
    EXPECT_EQ(again.boolean("app.zoriva.onboarding.completed"), std::nullopt);
}

TEST_F(QSettingsStoreTest, EveryChangeReplacesTheFileWholeAtOnce) {
    QSettingsStore store(file, mainLoop);
    store.setBoolean("hasCompletedOnboarding", true);
    written(store);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    store.setString("core.state.v1", "{}");
    // On disk before the store goes, and as a new file renamed over the old one.
    written(store);
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    // A new inode shows the file was written elsewhere and renamed over the old one, not rewritten
    // in place.
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(nlohmann::json::parse(contentsOf(file)),
              nlohmann::json::parse(R"({"core.state.v1": "{}", "hasCompletedOnboarding": true})"));
    // No temporary file is left beside the settings.
    EXPECT_EQ(filesIn(file.parent_path()), std::vector<std::filesystem::path>{file});
}

TEST_F(QSettingsStoreTest, ABrokenFileIsKeptAsideAndTheDefaultsUsed) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> arrange;
        std::optional<std::string> keptContents;  // none when the broken thing is no file
    };
    // Captures the text by value so each arrange function still holds it when the loop calls it.
    const auto write = [](std::string text) {
        return [text](const std::filesystem::path& f) { std::ofstream(f) << text; };
    };
    const std::vector<Case> cases = {
        {"not JSON", write("hasCompletedOnboarding=true\n"), "hasCompletedOnboarding=true\n"},
        {"cut short", write(R"({"hasCompletedOnboarding": tr)"), R"({"hasCompletedOnboarding": tr)"},
        {"not an object", write(R"(["hasCompletedOnboarding"])"), R"(["hasCompletedOnboarding"])"},
        {"binary", write(std::string("\0\xff{\x01", 4)), std::string("\0\xff{\x01", 4)},
        {"too large", write(std::string(QSettingsStore::maxFileBytes + 1, ' ')), std::nullopt},
        {"unreadable: a directory", [](const std::filesystem::path& f) { std::filesystem::create_directories(f); },
         std::nullopt},
    };
    for (const Case& c : cases) {
        TemporaryDirectory home;
        // A fresh directory per case keeps files set aside in earlier cases out of the count.
        const std::filesystem::path settings = QSettingsStore::settingsFile(home.path().string(), std::nullopt);
        std::filesystem::create_directories(settings.parent_path());
        c.arrange(settings);
        // Made before the store so the error logged while loading is caught.
        LogRecorder log;
        {
            QSettingsStore store(settings, mainLoop);
            EXPECT_EQ(store.boolean("hasCompletedOnboarding"), std::nullopt) << c.name;
            // Destroying the store then writes a fresh file holding only this value.
            store.setString("core.state.v1", "{}");
        }
        const auto files = filesIn(settings.parent_path());  // sorted: the settings, then the one aside
        // Exactly the new settings and the one set aside.
        ASSERT_EQ(files.size(), 2u) << c.name;
        EXPECT_EQ(files[0], settings) << c.name;
        const std::filesystem::path& aside = files[1];
        EXPECT_THAT(aside.filename().string(), StartsWith("settings.json.broken-")) << c.name;
        if (c.keptContents) {
            EXPECT_EQ(contentsOf(aside), *c.keptContents) << c.name;
        }
        EXPECT_EQ(nlohmann::json::parse(contentsOf(settings)), nlohmann::json::parse(R"({"core.state.v1": "{}"})"))
            << c.name;
        ASSERT_FALSE(log.lines().empty()) << c.name;
        // The first logged line must name where the broken data went.
        EXPECT_THAT(log.lines().front().text, HasSubstr("kept it as " + aside.string())) << c.name;
        EXPECT_EQ(log.lines().front().level, LogLevel::error) << c.name;
    }
}

// One odd value must not cost the presenter every other setting, nor be lost.
TEST_F(QSettingsStoreTest, AValueOfAnotherKindIsIgnoredLoggedOnceAndWrittenBackAsItWas) {
    std::filesystem::create_directories(file.parent_path());
    // A number and an object sit beside a valid boolean.
    std::ofstream(file) << R"({"hasCompletedOnboarding": true, "n": 3, "core.state.v1": {"version": 1}})";
    LogRecorder log;
    {
        QSettingsStore store(file, mainLoop);
        EXPECT_EQ(store.boolean("hasCompletedOnboarding"), true);
        // "n" is asked for as both kinds, yet the check below expects only one line for it.
        EXPECT_EQ(store.string("n"), std::nullopt);
        EXPECT_EQ(store.boolean("n"), std::nullopt);
        EXPECT_EQ(store.string("core.state.v1"), std::nullopt);
        EXPECT_TRUE(store.setString("app.zoriva.hud.topLeft", "1,2"));
        EXPECT_TRUE(store.setBoolean("hasCompletedOnboarding", false));
    }
    EXPECT_EQ(filesIn(file.parent_path()), std::vector<std::filesystem::path>{file}) << "nothing was set aside";
    // Values of other kinds are written back unchanged next to the new ones.
    EXPECT_EQ(nlohmann::json::parse(contentsOf(file)),
              nlohmann::json::parse(R"({"hasCompletedOnboarding": false, "n": 3, "core.state.v1": {"version": 1},
                                        "app.zoriva.hud.topLeft": "1,2"})"));
    std::vector<std::string> errors;
    for (const LogLine& line : log.lines()) errors.push_back(line.text);
    EXPECT_THAT(errors, ::testing::UnorderedElementsAre(
                            "The setting core.state.v1 in " + file.string() +
                                " is of an unexpected kind; it is ignored and kept as it is",
                            "The setting n in " + file.string() + " is of an unexpected kind; it is ignored and kept as it is"));
}

// Tests run as root, whom permissions do not stop; something in the way does.
TEST_F(QSettingsStoreTest, AWriteThatFailsSaysSoOnceAndTheNextThatWorksWritesEverything) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> breakIt;
        std::function<void(const std::filesystem::path&)> repair;
    };
    const std::vector<Case> cases = {
        {"a directory in place of the file",
         [](const std::filesystem::path& f) {
             // A non-empty directory stands where the file is renamed to, so the rename fails even
             // for root.
             std::filesystem::remove(f);
             std::filesystem::create_directories(f / "in the way");
         },
         [](const std::filesystem::path& f) { std::filesystem::remove_all(f); }},
        {"a file in place of its folder",
         [](const std::filesystem::path& f) {
             // A plain file in place of the folder means nothing can be created inside it.
             std::filesystem::remove_all(f.parent_path());
             std::ofstream(f.parent_path()) << "in the way";
         },
         [](const std::filesystem::path& f) {
             std::filesystem::remove(f.parent_path());
             std::filesystem::create_directories(f.parent_path());
         }},
    };
    for (const Case& c : cases) {
        TemporaryDirectory home;
        const std::filesystem::path settings = QSettingsStore::settingsFile(home.path().string(), std::nullopt);
        QSettingsStore store(settings, mainLoop);
        std::vector<bool> told;
        // Records each report so the test can check it is only told when writing starts or stops
        // working.
        store.onWritesWorking = [&](bool working) { told.push_back(working); };
        ASSERT_TRUE(store.setString("a", "1")) << c.name;
        written(store);
        c.breakIt(settings);
        LogRecorder log;
        // The answer reflects the last finished write, and "a" succeeded, so true comes back
        // although this write will fail.
        EXPECT_TRUE(store.setString("b", "2")) << c.name << ": answered before the write ends";
        written(store);
        // Now the write of "b" has failed, so the answer is false.
        EXPECT_FALSE(store.setBoolean("c", true)) << c.name;
        written(store);
        EXPECT_EQ(store.string("b"), "2") << c.name << ": kept while it cannot be written";
        // Two failures in a row give a single false.
        EXPECT_EQ(told, std::vector<bool>{false}) << c.name;
        // Two failures in a row also log only one line.
        ASSERT_EQ(log.lines().size(), 1u) << c.name;
        EXPECT_THAT(log.lines()[0].text, StartsWith("Could not save the settings to " + settings.string() + ": "))
            << c.name;
        EXPECT_EQ(log.lines()[0].level, LogLevel::error) << c.name;

        c.repair(settings);
        // Still false, because the last finished write was the failed "c"; this write itself
        // succeeds.
        EXPECT_FALSE(store.setString("d", "4")) << c.name << ": the last write failed";
        written(store);
        EXPECT_TRUE(store.setString("e", "5")) << c.name;
        written(store);
        // The write that succeeds carries "b" and "c", which were held in memory while writing
        // failed.
        EXPECT_EQ(nlohmann::json::parse(contentsOf(settings)),
                  nlohmann::json::parse(R"({"a": "1", "b": "2", "c": true, "d": "4", "e": "5"})"))
            << c.name;
        EXPECT_EQ(told, (std::vector<bool>{false, true})) << c.name;
        ASSERT_EQ(log.lines().size(), 2u) << c.name;
        // A second log line marks the recovery.
        EXPECT_EQ(log.lines()[1].text, "Saved the settings to " + settings.string() + " again") << c.name;
    }
}

// A disk that does not answer holds up no change: each is answered at once
// and reads back at once, while the first write waits; the documents given
// meanwhile are written in order, or skipped for a newer one, and the store
// waits for the last as it goes.
TEST_F(QSettingsStoreTest, AStuckDiskHoldsUpNoChangeAndTheLastChangeIsWrittenInTheEnd) {
    std::mutex mutex;
    std::condition_variable changed;
    bool isReleased = false;
    std::vector<std::string> states;  // of the documents written, in order
    // Stands in for the disk: it notes each document's state, wakes the test, blocks until
    // released, then does the real atomic write.
    const auto stuck = [&](const std::filesystem::path& f, const QByteArray& document) {
        {
            std::unique_lock lock(mutex);
            // Counts every document given to the writer, including one whose key is missing (as
            // "").
            states.push_back(nlohmann::json::parse(document.toStdString()).value("core.state.v1", ""));
            changed.notify_all();
            changed.wait(lock, [&] { return isReleased; });
        }
        return QSettingsStore::writeAtomically(f, document);
    };
    constexpr int changes = 50;
    {
        QSettingsStore store(file, mainLoop, stuck);
        EXPECT_TRUE(store.setString("core.state.v1", "0"));
        {
            std::unique_lock lock(mutex);
            // Waits until the writer is blocked on "0", so every later change arrives while the
            // disk is stuck.
            ASSERT_TRUE(changed.wait_for(lock, 5s, [&] { return !states.empty(); })) << "the first write never began";
        }
        for (int change = 1; change < changes; ++change) {
            EXPECT_TRUE(store.setString("core.state.v1", std::to_string(change)));
            // Each change reads back at once, before anything is written.
            EXPECT_EQ(store.string("core.state.v1"), std::to_string(change));
        }
        // Flush gives up after 50ms while the writer stays blocked.
        EXPECT_FALSE(store.flush(50ms)) << "the disk answered while stuck";
        EXPECT_EQ(states, std::vector<std::string>{"0"});
        {
            const std::lock_guard lock(mutex);
            // Set under the lock so the waiting predicate sees it; the notify follows.
            isReleased = true;
        }
        changed.notify_all();
    }
    // Documents in between may be skipped for newer ones, but at least "0" and a later one must be
    // written.
    ASSERT_GE(states.size(), 2u);
    // Compared as numbers because as text "10" would sort before "9".
    EXPECT_TRUE(std::is_sorted(states.begin(), states.end(),
                               [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); }));
    EXPECT_EQ(states.back(), std::to_string(changes - 1));
    // The store's destructor waited for the newest document, "49".
    EXPECT_EQ(nlohmann::json::parse(contentsOf(file)), nlohmann::json::parse(R"({"core.state.v1": "49"})"));
}

TEST_F(QSettingsStoreTest, AFileTheUserMayNotReadIsKeptAside) {
    // The uid and gid the test calls nobody.
    constexpr uid_t nobody = 65534;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << R"({"hasCompletedOnboarding": true})";
    // Mode 0 leaves even the owner unable to read the file.
    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
    // The child, as owner of the folders, can still rename the file aside although it cannot read
    // it.
    for (const auto& owned : {config.path(), file.parent_path(), file}) {
        ASSERT_EQ(::chown(owned.c_str(), nobody, nobody), 0);
    }
    // Forked because dropping to another user cannot be undone in this process.
    const pid_t child = ::fork();
    if (child == 0) {
        // Exit code 2 means the child could not switch users.
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(2);
        QSettingsStore store(file, mainLoop);
        ::_exit(store.boolean("hasCompletedOnboarding").has_value() ? 1 : 0);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: read anyway, 2: could not become nobody";
    const auto files = filesIn(file.parent_path());
    // Only the file set aside is left, since the child set no value and so wrote no new settings.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_THAT(files[0].filename().string(), StartsWith("settings.json.broken-"));
    EXPECT_EQ(contentsOf(files[0]), R"({"hasCompletedOnboarding": true})");
}

}  // namespace
}  // namespace zoriva
