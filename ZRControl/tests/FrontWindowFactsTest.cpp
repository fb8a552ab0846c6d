/*
 * Checks how raw window properties (type, format in bits, bytes) become front-window facts, and
 * how those facts become an observation. The result is either a frame grown by the decoration
 * extents and at least 40 each way, the application's own process, or an empty window.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "zoriva/control/FrontWindowFacts.hpp"
#include "zoriva/control/WindowProperty.hpp"

namespace zoriva {
namespace {

// Packs 32-bit items in host byte order as a format-32 property. The copy is skipped when there
// are no items, so an empty vector's data pointer is never passed.
WindowProperty words(std::uint32_t type, std::vector<std::uint32_t> items) {
    WindowProperty property{type, 32, std::vector<std::uint8_t>(items.size() * 4)};
    if (!items.empty())
        std::memcpy(property.bytes.data(), items.data(), property.bytes.size());
    return property;
}

WindowProperty text(std::string_view bytes) {
    return {atom::string, 8, std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
}

// A value is read only when the type matches, the format is 32 and at least one whole 4-byte item
// is present. Frame extents need four items.
TEST(WindowProperty, ReadsOnlyWellFormedPropertiesOfTheExpectedType) {
    EXPECT_EQ(firstItem(words(atom::cardinal, {4242}), atom::cardinal), 4242u);
    EXPECT_EQ(firstItem(words(atom::window, {0x1e00007, 9}), atom::window), 0x1e00007u);
    EXPECT_EQ(firstItem(words(atom::window, {7}), atom::cardinal), std::nullopt) << "wrong type";
    EXPECT_EQ(firstItem(words(atom::cardinal, {}), atom::cardinal), std::nullopt) << "empty";
    EXPECT_EQ(firstItem({atom::cardinal, 8, {1, 2, 3, 4}}, atom::cardinal), std::nullopt)
        << "wrong format";
    EXPECT_EQ(firstItem({atom::cardinal, 32, {1, 2, 3}}, atom::cardinal), std::nullopt) << "short";

    EXPECT_EQ(frameExtents(words(atom::cardinal, {1, 2, 20, 3})),
              (std::array<std::uint32_t, 4>{1, 2, 20, 3}));
    EXPECT_EQ(frameExtents(words(atom::cardinal, {1, 2, 20})), std::nullopt);
    EXPECT_EQ(frameExtents(words(atom::window, {1, 2, 20, 3})), std::nullopt);
}

// The expected result is the first zero-terminated part, and only when a non-empty second part
// follows. A wrong type, or a format other than 8, gives nothing.
TEST(WindowProperty, TakesTheClassHalfOfWMClass) {
    const struct {
        WindowProperty property;
        std::optional<std::string> expected;
    } cases[] = {
        {text(std::string_view("zoriva\0Zoriva\0", 14)), "zoriva"},
        {text(std::string_view("xterm\0XTerm", 11)), "xterm"},  // no closing zero
        {text(std::string_view("xterm\0", 6)), std::nullopt},
        {text("xterm"), std::nullopt},
        {text(""), std::nullopt},
        {{atom::cardinal, 8, {'a', 0, 'b', 0}}, std::nullopt},
        {{atom::string, 32, {'a', 0, 'b', 0}}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(windowClass(c.property), c.expected);
}

// Extents are left, right, top, bottom. {2,2,24,2} moves (100,50) to (98,26) and grows 600x400 by
// 4 and 26 to 604x426. In the cases, 40 passes, while 39, 39.5 and a window that is not viewable
// fail.
TEST(FrontWindowFacts, TheFrameIncludesTheDecorationsAndMustBeFortyPointsEachWay) {
    FrontWindowFacts facts{
        "xterm", 77, true, {100, 50, 600, 400}, std::array<std::uint32_t, 4>{2, 2, 24, 2}};
    EXPECT_EQ(frontWindowFrame(facts), (Rect{98, 26, 604, 426}));
    facts.frameExtents.reset();
    EXPECT_EQ(frontWindowFrame(facts), (Rect{100, 50, 600, 400}));

    const struct {
        Rect client;
        bool viewable;
        bool hasFrame;
    } cases[] = {
        {{0, 0, 40, 40}, true, true},
        {{0, 0, 39, 400}, true, false},
        {{0, 0, 400, 39.5}, true, false},
        {{0, 0, 400, 400}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(frontWindowFrame({"xterm", 1, c.viewable, c.client, {}}).has_value(), c.hasFrame)
            << c.client;
    }
}

// No facts give an empty window, and the class zoriva or the own process id give OwnProcess.
// Missing class and pid still count as another application, and a window under the size limit
// gives an empty window.
TEST(FrontWindowFacts, ObservesNoWindowOwnWindowsOrTheFrontWindow) {
    constexpr std::uint32_t ownPid = 500;
    const Rect client{10, 10, 300, 200};
    const struct {
        const char* name;
        std::optional<FrontWindowFacts> facts;
        FrontWindowObservation expected;
    } cases[] = {
        {"no window manager or no active window", std::nullopt, observation::Window{}},
        {"another application", FrontWindowFacts{"xterm", 77, true, client, {}},
         observation::Window{client}},
        {"ours by class", FrontWindowFacts{"zoriva", 12, true, client, {}},
         observation::OwnProcess{}},
        {"ours by process", FrontWindowFacts{"other", ownPid, true, client, {}},
         observation::OwnProcess{}},
        {"no process or class", FrontWindowFacts{{}, {}, true, client, {}},
         observation::Window{client}},
        {"too small", FrontWindowFacts{"xterm", 77, true, {0, 0, 20, 20}, {}},
         observation::Window{}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(observeFrontWindow(c.facts, ownPid), c.expected) << c.name;
}

}  // namespace
}  // namespace zoriva
