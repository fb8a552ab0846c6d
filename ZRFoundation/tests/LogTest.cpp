/*
 * Checks ZRLog's per-category loggers and LogRecorder. A recorder captures each line logged
 * through any logger while the recorder exists, as category, level and formatted text, from any
 * thread. Nested recorders each see the lines logged during their own lifetimes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "zoriva/foundation/LogRecorder.hpp"
#include "zoriva/foundation/ZRLog.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(ZRLog, OneLoggerPerCategory) {
    // Repeated requests for one category return the same shared logger, compared by pointer.
    EXPECT_EQ(ZRLog::logger("engine"), ZRLog::logger("engine"));
    EXPECT_NE(ZRLog::logger("engine"), ZRLog::logger("sinks.display"));
    EXPECT_EQ(ZRLog::logger("sinks.display")->name(), "sinks.display");
}

TEST(LogRecorder, RecordsFormattedTextsWithCategoryAndLevel) {
    const LogRecorder recorder;
    ZRLog::logger("engine")->info("Spotlight moved to {} ({})", "d2", "followed");
    // The debug line is recorded even though standard error prints only info and above, because
    // each logger lets debug through.
    ZRLog::logger("capture")->debug("{} streams", 3);
    ZRLog::logger("render")->error("Could not start {}: {}", "stageWindow", "no window");
    // critical lines are recorded at LogLevel::fault, while the other levels keep their spdlog
    // names.
    ZRLog::logger("engine")->critical("Taking the Stage off air: {}", "render failed");

    EXPECT_THAT(recorder.lines(),
                ElementsAre(LogLine{"engine", LogLevel::info, "Spotlight moved to d2 (followed)"},
                            LogLine{"capture", LogLevel::debug, "3 streams"},
                            LogLine{"render", LogLevel::error,
                                    "Could not start stageWindow: no window"},
                            LogLine{"engine", LogLevel::fault,
                                    "Taking the Stage off air: render failed"}));
}

TEST(LogRecorder, SeesOnlyLinesLoggedWhileAlive) {
    const auto log = ZRLog::logger("topology");
    // This line is logged before any recorder exists, so no recorder sees it.
    log->info("before");
    std::vector<LogLine> outer;
    {
        const LogRecorder first;
        {
            const LogRecorder second;
            log->info("both");
            EXPECT_THAT(second.lines(), ElementsAre(LogLine{"topology", LogLevel::info, "both"}));
        }
        log->info("first only");
        // The lines are copied out while first is still alive, before its scope ends.
        outer = first.lines();
    }
    EXPECT_THAT(outer, ElementsAre(LogLine{"topology", LogLevel::info, "both"},
                                   LogLine{"topology", LogLevel::info, "first only"}));

    // A new recorder starts empty; lines logged earlier are not replayed to it.
    const LogRecorder later;
    EXPECT_THAT(later.lines(), IsEmpty());
}

TEST(LogRecorder, TakesLinesFromOtherThreads) {
    const LogRecorder recorder;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([] {
            for (int n = 0; n < 50; ++n) ZRLog::logger("capture")->debug("frame {}", n);
        });
    }
    for (auto& thread : threads) thread.join();
    // 4 threads × 50 lines give 200, so no line is lost when several threads log at once.
    EXPECT_EQ(recorder.lines().size(), 200u);
}

}  // namespace
}  // namespace zoriva
