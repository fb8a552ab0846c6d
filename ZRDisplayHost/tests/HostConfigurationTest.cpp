/*
 * Checks readHostConfiguration, which turns the host's JSON text into a ProbeRequest, HostSettings
 * or a code 2 HostFailure, and settingsFailure, which checks a request against its limits. The
 * cases pin down lenient reading. Wrongly typed fields become zero and fractional pixels truncate.
 * Malformed pins are skipped, and pins beyond thirty-two are dropped.
 */
#include <gtest/gtest.h>

#include <string>

#include "zoriva/host/HostConfiguration.hpp"

namespace zoriva::host {
namespace {

// Any text that is not a JSON object gives this same failure, including truncated JSON, empty text
// and invalid UTF-8.
const HostFailure notAnObject{2, "the host configuration is not a JSON object"};

TEST(ReadHostConfiguration, NeedsAnObjectWithAKnownMode) {
    const struct {
        const char* text;
        HostConfiguration expected;
    } cases[] = {
        {R"({"mode":"probe"})", ProbeRequest{}},
        {R"([1,2])", notAnObject},
        {R"("host")", notAnObject},
        {R"({"mode":"host")", notAnObject},
        {"", notAnObject},
        {"{\"mode\":\"\xff\"}", notAnObject},  // not UTF-8
        {R"({})", HostFailure{2, "unknown mode"}},
        {R"({"mode":"Host"})", HostFailure{2, "unknown mode"}},
        {R"({"mode":3})", HostFailure{2, "unknown mode"}},
    };
    // The mode must be exactly the lower-case string; "Host", a number or a missing mode is an
    // unknown mode, not a parse failure.
    for (const auto& c : cases) EXPECT_EQ(readHostConfiguration(c.text), c.expected) << c.text;
}

TEST(ReadHostConfiguration, ReadsTheDisplayAndItsArrangement) {
    // Example: height 1080.9 reads as 1080 while mmWidth keeps its fraction, the pin with a string
    // coordinate and the four-element pin are skipped, and serial 4294967295 still fits in 32
    // bits.
    const auto read = readHostConfiguration(R"({"mode":"host","name":"Stage","width":1920,
        "height":1080.9,"refresh":60,"mmWidth":531.5,"mmHeight":299,"vendor":1,"product":2,
        "serial":4294967295,"arrangement":{"x":-1920,"y":1080,"pins":[[1,0,0],[2,1920,"0"],
        [3,1,2,3],[4294967295,-10,20]]},"parent":31337})");
    const HostSettings expected{
        {"Stage", 1920, 1080, 60, 531.5, 299, 1, 2, 4294967295u},
        HostArrangement{-1920, 1080, {{1, 0, 0}, {4294967295u, -10, 20}}},
        31337};
    EXPECT_EQ(read, HostConfiguration(expected));
}

TEST(ReadHostConfiguration, ReadsAnythingButANumberAsZero) {
    // Strings, negatives, booleans, null and vendor 4294967296 all read as zero. A non-string name
    // falls back to "Zoriva", an arrangement with a non-number coordinate is dropped entirely, and
    // a string parent gives the default.
    const auto read = readHostConfiguration(R"({"mode":"host","name":5,"width":"1920",
        "height":-1080,"refresh":true,"vendor":4294967296,"product":null,
        "arrangement":{"x":1,"y":"2"},"parent":"31337"})");
    EXPECT_EQ(read, HostConfiguration(HostSettings{{"Zoriva", 0, 0, 0, 0, 0, 0, 0, 0}, {}}));
}

TEST(ReadHostConfiguration, KeepsAtMostThirtyTwoPins) {
    std::string pins;
    // This builds forty pins for displays 0 through 39.
    for (int pin = 0; pin < 40; ++pin) pins += (pin ? ",[" : "[") + std::to_string(pin) + ",0,0]";
    const auto read = readHostConfiguration(
        R"({"mode":"host","arrangement":{"x":0,"y":0,"pins":[)" + pins + "]}}");
    const auto& arrangement = std::get<HostSettings>(read).arrangement;
    ASSERT_TRUE(arrangement);
    ASSERT_EQ(arrangement->pins.size(), 32u);
    // Only the first thirty-two are kept, so the last one is display 31.
    EXPECT_EQ(arrangement->pins.back().display, 31u);
}

TEST(SettingsFailure, BoundsSizeRefreshAndVendor) {
    const VirtualDisplayRequest good{"Zoriva", 1920, 1080, 60, 0, 0, 1, 0, 0};
    EXPECT_EQ(settingsFailure(good), std::nullopt);
    auto edge = good;
    edge.width = 64;
    edge.height = 16384;
    edge.refreshRate = 240;
    // Both limits are inclusive, so 64 and 16384 pixels and 240 Hz all pass.
    EXPECT_EQ(settingsFailure(edge), std::nullopt);

    // Every violation yields this one message, whichever limit was broken.
    const std::string message = "size must be 64...16384 pixels, refresh 1...240 Hz, vendor non-zero";
    const auto with = [&](auto change) {
        auto request = good;
        change(request);
        return settingsFailure(request);
    };
    EXPECT_EQ(with([](auto& r) { r.width = 63; }), message);
    EXPECT_EQ(with([](auto& r) { r.height = 16385; }), message);
    EXPECT_EQ(with([](auto& r) { r.refreshRate = 0; }), message);
    EXPECT_EQ(with([](auto& r) { r.refreshRate = 241; }), message);
    // The refresh rate is compared as a real number, so 0.999 falls below 1 and fails.
    EXPECT_EQ(with([](auto& r) { r.refreshRate = 0.999; }), message);
    EXPECT_EQ(with([](auto& r) { r.vendorID = 0; }), message);
}

}  // namespace
}  // namespace zoriva::host
