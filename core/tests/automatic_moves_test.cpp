// The director's automatic moves driven end to end through the Core facade:
// the deadlines the Stage schedules must come from the same facts its polls use.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "desk_fixture.hpp"
#include "zoriva/core/core.hpp"

namespace zoriva::core {
namespace {

// One cursor sample: a time in seconds, a display id and a position.
struct Sample {
    double at = 0;
    std::string display;
    double x = 0;  // desk points
    double y = 0;
};

// A scenario fed through Core: its follow mode, cursor samples or clicks, and the time the
// spotlight is due to reach B. In the first two cases the cursor first reaches B at 1.0 and the
// move is due at 2.2; the click at 1.0 is due at 1.25.
struct Case {
    const char* name;
    Follow follow;
    std::vector<Sample> cursor;
    std::vector<std::pair<double, std::string>> clicks;
    std::optional<double> moves_at;  // to B; none when the spotlight must stay on A
};

// Lets gtest print a failing parameter by its name.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// B spans x 1920 to 3840 along the top edge y = 0.
const Case cases[] = {
    {"a cursor resting on B after 45 points of slow travel in 0.5 s",
     Follow::Cursor,
     {{1.0, "B", 2000, 0}, {1.25, "B", 2020, 0}, {1.5, "B", 2045, 0}},
     {},
     2.2},
    {"a cursor arriving from A waits 0.4 s, then dwells its 1.2 s of slow motion",
     Follow::Cursor,
     {{0.5, "A", 100, 100},
      {1.0, "B", 2000, 0}, {1.2, "B", 2020, 0}, {1.4, "B", 2040, 0}, {1.6, "B", 2060, 0},
      {1.8, "B", 2080, 0}, {2.0, "B", 2100, 0}},
     {},
     2.2},
    {"a cursor that leaves B before its arrival is confirmed",
     Follow::Cursor,
     {{0.5, "A", 100, 100}, {1.0, "B", 2000, 0}, {1.2, "B", 2020, 0}, {1.3, "A", 100, 100}},
     {},
     std::nullopt},
    {"a cursor flung across B faster than 800 points per second",
     Follow::Cursor,
     {{1.0, "B", 1920, 0}, {1.1, "B", 2200, 0}, {1.2, "B", 2480, 0}, {1.3, "B", 2760, 0},
      {1.4, "B", 3040, 0}, {1.5, "B", 3320, 0}},
     {},
     std::nullopt},
    {"a click on B", Follow::Actions, {}, {{1.0, "B"}}, 1.25},
};

// Each case starts from a fresh Core with the three-wide desk, its follow mode set and live,
// events drained, and the spotlight on A.
class AutomaticMoves : public ::testing::TestWithParam<Case> {
protected:
    Core core;

    void SetUp() override {
        core.dispatch(command::SetTopology{testing::three_wide()}, 0);
        core.dispatch(command::SetFollow{GetParam().follow}, 0);
        core.dispatch(command::GoLive{}, 0);
        core.drain_events();
        ASSERT_EQ(core.snapshot().spotlight, "A");
    }
};

// Without a due time, no deadline may stay pending and A keeps the spotlight. With one, a tick
// 0.01 s early must still animate while leaving A spotlit, and a tick just after must have moved
// the spotlight to B.
TEST_P(AutomaticMoves, SpotlightMovesExactlyWhenTheDirectorIsDue) {
    const Case& c = GetParam();
    for (const Sample& s : c.cursor) core.dispatch(command::Cursor{s.display, s.x, s.y}, s.at);
    for (const auto& [at, display] : c.clicks) {
        core.dispatch(command::Activity{display, ActivityKind::Click}, at);
    }
    // Draining here limits the later event search to what the ticks produce.
    core.drain_events();

    if (!c.moves_at) {
        EXPECT_FALSE(core.tick(3).animating) << "no deadline may be pending";
        core.tick(10);
        EXPECT_EQ(core.snapshot().spotlight, "A");
        return;
    }
    const double due = *c.moves_at;
    const RenderPlan before = core.tick(due - 0.01);
    EXPECT_TRUE(before.animating) << "the director's deadline keeps frames coming";
    EXPECT_EQ(core.snapshot().spotlight, "A") << "not before " << due;
    // Clears the early tick's events so that only the move's events are searched.
    core.drain_events();
    core.tick(due + 0.001);  // the due time is a sum of sample intervals
    EXPECT_EQ(core.snapshot().spotlight, "B") << "at " << due;
    const std::vector<Event> events = core.drain_events();
    EXPECT_NE(std::find(events.begin(), events.end(), Event{event::SpotlightMoved{"B", true}}),
              events.end())
        << "an automatic move is announced as one";
}

// Parameters are named Case0, Case1 and so on, because the case names contain spaces, which gtest
// does not accept in test names.
INSTANTIATE_TEST_SUITE_P(ThroughCore, AutomaticMoves, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return "Case" + std::to_string(info.index);
                         });

}  // namespace
}  // namespace zoriva::core
