/*
 * IntentToken::string writes a UserIntent as a colon-separated token, and IntentToken::intent
 * reads one back or gives nullopt. The tests check exact tokens and read-back for every variant
 * alternative and for 500 rounds of random values. They also check that signs are read leniently,
 * that identities keep their inner colons, and that a list of malformed tokens is rejected.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "zoriva/control/IntentToken.hpp"

namespace zoriva {
namespace {

// One intent of every case, with values that make a token hard to read back.
std::vector<UserIntent> everyIntent() {
    // Entries follow the order of the UserIntent alternatives, as EveryIntentReadsBack requires
    // index() to equal each position.
    return {intent::Spotlight{"a:b:c"},
            intent::SpotlightNumber{-3},
            intent::SetSpotlightLocked{true},
            intent::AdjustSpotlightSize{std::numeric_limits<std::int64_t>::min()},
            intent::SetShared{"DEL:1234:x", false},
            intent::ToggleSharedNumber{9},
            intent::SetLayout{LayoutKind::inset},
            intent::SetLens{lens::Zoom{0.1}},
            intent::SetFollow{FollowKind::window},
            intent::SetDeskLift{false},
            intent::SetBlank{"", true},
            intent::SetNeverShare{"name with spaces", true},
            intent::SetHold{true},
            intent::RecallScene{4},
            intent::SaveScene{0},
            intent::SetCanvas{{3840, 2160}},
            intent::SetRoute{SinkKind::virtualDisplay, true},
            intent::SpotlightUnderCursor{},
            intent::SpotlightPrevious{},
            intent::ToggleSpotlightLock{},
            intent::LensToFrontWindow{},
            intent::StepLensZoom{},
            intent::ToggleFollow{},
            intent::ToggleDeskLift{},
            intent::BlankUnderCursor{},
            intent::MarkFrontWindowPrivate{},
            intent::Panic{},
            intent::RestoreFromPanic{},
            intent::GoLive{},
            intent::GoToSlate{},
            intent::ToggleLive{},
            intent::ToggleHold{},
            intent::ToggleHUD{},
            intent::OpenMainWindow{},
            intent::RequestScreenRecordingPermission{},
            intent::OpenScreenRecordingSettings{},
            intent::Quit{}};
}

// Booleans print as true/false and a whole zoom without a decimal point ("2"). An identity is
// written last, so "setShared:true:d:1" keeps "d:1" intact.
TEST(IntentToken, WritesTheTokens) {
    const struct {
        UserIntent intent;
        const char* token;
    } cases[] = {
        {intent::Spotlight{"d:1"}, "spotlight:d:1"},
        {intent::SetShared{"d:1", true}, "setShared:true:d:1"},
        {intent::SetLens{lens::Zoom{2}}, "setLens:zoom:2"},
        {intent::SetLens{lens::Zoom{1.5}}, "setLens:zoom:1.5"},
        {intent::SetLens{lens::Auto{}}, "setLens:auto"},
        {intent::SetCanvas{{1920, 1080}}, "setCanvas:1920x1080"},
        {intent::SetRoute{SinkKind::stageWindow, false}, "setRoute:stageWindow:false"},
        {intent::SetFollow{FollowKind::actions}, "setFollow:actions"},
        {intent::AdjustSpotlightSize{-1}, "adjustSpotlightSize:-1"},
        {intent::RequestScreenRecordingPermission{}, "requestScreenRecordingPermission"},
    };
    for (const auto& c : cases) EXPECT_EQ(IntentToken::string(c.intent), c.token) << c.intent;
}

TEST(IntentToken, EveryIntentReadsBack) {
    const auto intents = everyIntent();
    // One entry per alternative, so a new alternative fails here until it is added to everyIntent.
    ASSERT_EQ(intents.size(), std::variant_size_v<UserIntent>);
    for (std::size_t index = 0; index < intents.size(); ++index) {
        EXPECT_EQ(intents[index].index(), index);
        EXPECT_EQ(IntentToken::intent(IntentToken::string(intents[index])), intents[index]) << intents[index];
    }
}

TEST(IntentToken, RandomFiniteValuesReadBack) {
    // A fixed seed of 7 gives the same 500 trials on every run.
    std::mt19937_64 random(7);
    std::uniform_int_distribution<std::int64_t> integers(std::numeric_limits<std::int64_t>::min(),
                                                         std::numeric_limits<std::int64_t>::max());
    // Characters come from printable ASCII, colons included. The length is one draw mod 12, so 0
    // to 11 characters; a draw of 65 gives 5.
    std::uniform_int_distribution<int> characters(32, 126);
    const auto identity = [&] {
        std::string text(std::size_t(characters(random) % 12), ' ');
        for (char& character : text) character = char(characters(random));
        return DisplayID(text);
    };
    // Random 64-bit patterns are reused as doubles, retrying until the value is finite, so
    // negatives, subnormals and huge exponents all occur. Read-back can only match exactly if the
    // writer prints enough digits.
    const auto finite = [&] {
        double value = 0;
        do {
            const std::uint64_t bits = random();
            std::memcpy(&value, &bits, sizeof value);
        } while (!std::isfinite(value));
        return value;
    };
    for (int trial = 0; trial < 500; ++trial) {
        const std::vector<UserIntent> intents{
            intent::Spotlight{identity()},
            intent::SpotlightNumber{integers(random)},
            intent::SetShared{identity(), trial % 2 == 0},
            intent::SetNeverShare{identity(), trial % 3 == 0},
            intent::SetLens{lens::Zoom{finite()}},
            intent::SetCanvas{{integers(random), integers(random)}},
            intent::SaveScene{integers(random)},
        };
        for (const auto& original : intents) {
            EXPECT_EQ(IntentToken::intent(IntentToken::string(original)), original) << original;
        }
    }
}

// A leading '+' is accepted, and everything after the flag is the identity, so "a:b" survives and
// an empty identity is allowed.
TEST(IntentToken, ReadsLenientSignsAndKeepsIdentitiesWhole) {
    EXPECT_EQ(IntentToken::intent("spotlightNumber:+3"), UserIntent(intent::SpotlightNumber{3}));
    EXPECT_EQ(IntentToken::intent("adjustSpotlightSize:-1"), UserIntent(intent::AdjustSpotlightSize{-1}));
    EXPECT_EQ(IntentToken::intent("setCanvas:1280x720"), UserIntent(intent::SetCanvas{{1280, 720}}));
    EXPECT_EQ(IntentToken::intent("setBlank:false:a:b"), UserIntent(intent::SetBlank{"a:b", false}));
    EXPECT_EQ(IntentToken::intent("spotlight:"), UserIntent(intent::Spotlight{""}));
    EXPECT_EQ(IntentToken::intent("setLens:zoom:2"), UserIntent(intent::SetLens{lens::Zoom{2}}));
}

// Each token must give nullopt: a wrong case, an empty or extra field, inner whitespace, a
// 20-digit overflow, doubled signs, inf or nan zoom, or a malformed width×height.
TEST(IntentToken, MalformedTokensAreNoIntent) {
    const char* const tokens[] = {
        "", "panic:", "Panic", "unknown", "unknown:1",
        "spotlightNumber:", "spotlightNumber:x", "spotlightNumber:1.5", "spotlightNumber: 1",
        "spotlightNumber:99999999999999999999", "spotlightNumber:+", "spotlightNumber:--1", "spotlightNumber:+-1",
        "setHold:yes", "setHold:True", "setHold:", "setDeskLift:true:x",
        "setShared:true", "setShared:maybe:d1", "setShared::d1",
        "setLayout:grid", "setLayout:", "setFollow:mouse",
        "setLens:zoom", "setLens:zoom:", "setLens:zoom:inf", "setLens:zoom:nan", "setLens:zoom:two",
        "setLens:auto:1", "setLens:Off", "setLens:",
        "setCanvas:1920x", "setCanvas:x1080", "setCanvas:1920", "setCanvas:1920x1080x1",
        "setCanvas:1920xx1080", "setCanvas:axb", "setCanvas:1920x+-1080",
        "setRoute:stageWindow", "setRoute:window:true", "setRoute:virtualDisplay:1",
    };
    for (const char* token : tokens) EXPECT_EQ(IntentToken::intent(token), std::nullopt) << token;
}

}  // namespace
}  // namespace zoriva
