/*
 * Checks the text protocol spoken with the display host: the JSON configuration handed over in the
 * environment, the ARRANGE command line, and the parsing of the host's ZRHOST lines into a keyword
 * and fields. ready and arranged read parsed lines into typed replies. These tests fix which
 * malformed fields refuse a reply outright and which fall back to defaults.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "zoriva/sinks/VirtualDisplayHostProtocol.hpp"

namespace zoriva::VirtualDisplayHostProtocol {
namespace {

// The origins are fractional, and both outputs truncate them toward zero: 3840.9 becomes 3840,
// −1080.2 becomes −1080, and the pin's −0.5 becomes 0.
const DisplayParking::Plan parkedPlan{
    {{3840.9, -1080.2}, 2, DisplayParking::Corner::topRight, {3840, 0}, 1},
    {{1, {0, 0}}, {2, {1920.7, -0.5}}}};

TEST(VirtualDisplayHostProtocol, EnvironmentValueHasSortedKeysAndWholeOrigins) {
    // Keys come out sorted. Doubles such as 299 and 60 keep a decimal point, and the vendor
    // written as 0x5A52 appears in decimal. With no plan there is no arrangement key; with one,
    // only its origin and pins are written.
    Configuration configuration{"Zoriva Stage", {1920, 1080}, 60, {531.5, 299}, 0x5A52, 2, 19201080, {}, 4242};
    EXPECT_EQ(environmentValue(configuration),
              R"({"height":1080,"mmHeight":299.0,"mmWidth":531.5,"mode":"host","name":"Zoriva Stage",)"
              R"("parent":4242,"product":2,"refresh":60.0,"serial":19201080,"vendor":23122,"width":1920})");
    configuration.plan = parkedPlan;
    EXPECT_EQ(environmentValue(configuration),
              R"({"arrangement":{"pins":[[1,0,0],[2,1920,0]],"x":3840,"y":-1080},"height":1080,)"
              R"("mmHeight":299.0,"mmWidth":531.5,"mode":"host","name":"Zoriva Stage","parent":4242,)"
              R"("product":2,"refresh":60.0,"serial":19201080,"vendor":23122,"width":1920})");
}

TEST(VirtualDisplayHostProtocol, EnvironmentValueFailsForWhatJSONCannotHold) {
    // Infinity, NaN and a name with a stray byte each make the whole value fail instead of
    // producing partial JSON.
    Configuration configuration{"Zoriva", {1920, 1080}, 60, {0, 0}, 1, 0, 0, {}};
    configuration.refreshRate = std::numeric_limits<double>::infinity();
    EXPECT_EQ(environmentValue(configuration), std::nullopt);
    configuration.refreshRate = 60;
    configuration.physicalSize.width = NAN;
    EXPECT_EQ(environmentValue(configuration), std::nullopt);
    configuration.physicalSize.width = 0;
    configuration.name = "bad \xC3 name";
    EXPECT_EQ(environmentValue(configuration), std::nullopt);
}

TEST(VirtualDisplayHostProtocol, ArrangeCommandListsOriginThenPins) {
    EXPECT_EQ(arrangeCommand(parkedPlan), "ARRANGE 3840 -1080 2 1 0 0 2 1920 0\n");
    DisplayParking::Plan wild{{{1e20, NAN}, 0, {}, {}, 0}, {}};
    // An x of 1e20 is clamped to the largest int, and a NaN y becomes 0.
    EXPECT_EQ(arrangeCommand(wild), "ARRANGE 2147483647 0 0\n");
}

TEST(VirtualDisplayHostProtocol, ParseSplitsKeywordAndFields) {
    const struct {
        const char* text;
        std::optional<Line> expected;
    } cases[] = {
        {"ZRHOST READY id=7 px=1x2", Line{"READY", {{"id", "7"}, {"px", "1x2"}}}},
        {"ZRHOST  ARRANGED   cgerror=0  stray final=1,2 cgerror=5 a=b=c =x",
         Line{"ARRANGED", {{"cgerror", "5"}, {"final", "1,2"}, {"a", "b=c"}, {"", "x"}}}},
        {"ZRHOST FAILED", Line{"FAILED", {}}},
        {"ZRHOST ", std::nullopt},
        {"ZRHOST    ", std::nullopt},
        {"ZRHOST", std::nullopt},
        {"READY id=7", std::nullopt},
        {" ZRHOST READY id=7", std::nullopt},
        {"zrhost READY id=7", std::nullopt},
    };
    // Words without '=' are dropped, a value keeps any later '=', a repeated key keeps its last
    // value, and the capitalised ZRHOST prefix must open the line exactly and be followed by a
    // keyword.
    for (const auto& c : cases) EXPECT_EQ(parse(c.text), c.expected) << c.text;
}

TEST(VirtualDisplayHostProtocol, PairNeedsTwoFiniteNumbers) {
    using Pair = std::optional<std::pair<double, double>>;
    EXPECT_EQ(pair("1920x1080", 'x'), Pair({1920, 1080}));
    EXPECT_EQ(pair("-1920.5,0", ','), Pair({-1920.5, 0}));
    // Exactly one separator between two finite numbers with nothing else; a space, a third part,
    // inf or nan refuses the pair.
    for (const char* text : {"1920", "x1080", "1920x", "1920x1080x5", "ax1", "1 x2", "infx1", "nanx1", ""}) {
        EXPECT_EQ(pair(text, 'x'), std::nullopt) << text;
    }
}

const std::string fullReady =
    "ZRHOST READY id=7 px=1920x1080 pt=1920x1080 initial=1920,0 final=3840,1080 moved=2 "
    "arranged=1 cgerror=-3 createms=12 arrangems=40 mirrored=1";

TEST(VirtualDisplayHostProtocol, ReadyReadsEveryField) {
    EXPECT_EQ(ready(*parse(fullReady)),
              (Ready{7, {1920, 1080}, {1920, 1080}, {1920, 0}, {3840, 1080}, 2, true, -3, 12, 40, true}));
    // The optional fields default.
    EXPECT_EQ(ready(*parse("ZRHOST READY id=4294967295 px=64x64 pt=32x32 initial=0,0 final=-5,7")),
              (Ready{4294967295u, {64, 64}, {32, 32}, {0, 0}, {-5, 7}, 0, false, 0, 0, 0, false}));
    // An optional field that does not read as its type falls back to its default: only 1 counts as
    // true, and a cgerror too large becomes 0.
    EXPECT_EQ(ready(*parse("ZRHOST READY id=1 px=64x64 pt=32x32 initial=0,0 final=0,0 moved=x "
                           "arranged=yes cgerror=99999999999 createms=fast mirrored=true")),
              (Ready{1, {64, 64}, {32, 32}, {0, 0}, {0, 0}, 0, false, 0, 0, 0, false}));
}

TEST(VirtualDisplayHostProtocol, ReadyNeedsItsRequiredFields) {
    const char* const lines[] = {
        "ZRHOST READY",
        "ZRHOST READY id=0 px=64x64 pt=32x32 initial=0,0 final=0,0",
        "ZRHOST READY id=-1 px=64x64 pt=32x32 initial=0,0 final=0,0",
        "ZRHOST READY id=4294967296 px=64x64 pt=32x32 initial=0,0 final=0,0",
        "ZRHOST READY px=64x64 pt=32x32 initial=0,0 final=0,0",
        "ZRHOST READY id=1 px=64,64 pt=32x32 initial=0,0 final=0,0",
        "ZRHOST READY id=1 px=64x64 pt=32x32 initial=0x0 final=0,0",
        "ZRHOST READY id=1 px=64x64 pt=32x32 initial=0,0",
        "ZRHOST READY id=1 px=1e300x64 pt=32x32 initial=0,0 final=0,0",  // no pixel size that large
        "ZRHOST READY id=1 px=64.5x64 pt=32x32 initial=0,0 final=0,0",
        "ZRHOST READY id=1 px=-64x64 pt=32x32 initial=0,0 final=0,0",
        "ZRHOST ARRANGED id=1 px=64x64 pt=32x32 initial=0,0 final=0,0",
    };
    // The id must be 1 to 4294967295, the pixel size whole and positive, and initial and final
    // must use a comma. A line with another keyword is refused even when its fields are complete.
    for (const char* line : lines) EXPECT_EQ(ready(*parse(line)), std::nullopt) << line;
}

TEST(VirtualDisplayHostProtocol, Arranged) {
    EXPECT_EQ(arranged(*parse("ZRHOST ARRANGED cgerror=0 final=3840,-1080 ms=17")),
              (Arranged{0, {3840, -1080}, 17}));
    EXPECT_EQ(arranged(*parse("ZRHOST ARRANGED cgerror=-1 final=0,0")), (Arranged{-1, {0, 0}, 0}));
    // cgerror and final are required and ms defaults to 0. A cgerror past 2147483647 is refused
    // rather than defaulted.
    EXPECT_EQ(arranged(*parse("ZRHOST ARRANGED final=0,0 ms=1")), std::nullopt);
    EXPECT_EQ(arranged(*parse("ZRHOST ARRANGED cgerror=0 ms=1")), std::nullopt);
    EXPECT_EQ(arranged(*parse("ZRHOST ARRANGED cgerror=2147483648 final=0,0")), std::nullopt);
    EXPECT_EQ(arranged(*parse("ZRHOST READY cgerror=0 final=0,0")), std::nullopt);
}

}  // namespace
}  // namespace zoriva::VirtualDisplayHostProtocol
