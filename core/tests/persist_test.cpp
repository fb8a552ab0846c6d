/*
 * Checks the saved-state format from both ends: persist::encode must write one exact, sorted JSON
 * text, persist::decode must accept each well-formed version-1 document and refuse anything out of
 * range, and persist::salvage must recover never-share marks from damaged text. The LoadState
 * fixture then drives a Core holding the three displays of three_wide through load_state,
 * save_state and salvage_state. Those tests show that a refused load changes nothing, that
 * never-share marks are only added, and that what a core saves loads back byte for byte in a fresh
 * core. RoundTrip adds expect_loads_back, which each of its tests calls last after pushing the
 * state to a limit.
 */
#include "zoriva/core/persist.hpp"

#include <gtest/gtest.h>

#include "desk_fixture.hpp"
#include "zoriva/core/core.hpp"
#include "zoriva/core/stage.hpp"

namespace zoriva::core {
namespace {

using testing::desk;
using testing::display;
using testing::three_wide;

// The whole text a default Core saves. Key order and default preference values are part of the
// expected bytes, so a change to either in the encoder must change this string too.
constexpr const char* empty_core_document =
    R"({"version":1,"preferences":{"layout":"spotlight","follow":"actions","lens":{"kind":"auto"},)"
    R"("spotlight_step":2,"canvas_width":1920,"canvas_height":1080,"desk_lift":true},)"
    R"("never_share":[],"colors":{},"scenes":[]})";

// The caller passes fields without braces, e.g. with_preference(R"("spotlight_step":3)") gives
// {"version":1,"preferences":{"spotlight_step":3}}; any preference left out takes its default.
std::string with_preference(const std::string& field) {
    return R"({"version":1,"preferences":{)" + field + "}}";
}

// Same as with_preference for one or more scene objects, which are placed inside the scenes array
// of a minimal version-1 document.
std::string with_scene(const std::string& scene) {
    return R"({"version":1,"scenes":[)" + scene + "]}";
}

// Every scene field except displays and spotlight, so cases can vary just those two. The valid
// cases show spotlight may be absent or null, and the refused ones show a scene without shared is
// invalid.
const std::string valid_scene_fields =
    R"("slot":1,"layout":"split","lens":{"kind":"off"},"spotlight_step":1,"shared":["A"])";

TEST(Persist, EmptyCoreWritesTheExactDocument) {
    EXPECT_EQ(Core().save_state(), empty_core_document);
}

// Feeds encode deliberately untidy input: never_share has a duplicate, one colour key needs
// escaping, shared sets are unsorted and scenes are out of order.
TEST(Persist, WrittenFormSortsSetsAndScenesAndRoundTrips) {
    persist::SavedState state;
    state.preferences.lens = {Lens::Mode::Zoom, 2.0};
    state.never_share = {"b", "a", "b"};
    state.colors = {{"z", 3}, {"\"q\"", 1}};
    state.scenes = {
        {{"B", "C"}, 2, Layout::Desk, {}, 3, std::nullopt, {"C", "B"}},
        {{"A", "B"}, 9, Layout::Solo, {Lens::Mode::Zoom, 1.5}, 0, "A", {"A"}},
        {{"A", "B"}, 1, Layout::Split, {Lens::Mode::Window, 1.0}, 2, "B", {}},
    };
    const std::string text = persist::encode(state);
    // The expected text shows never_share deduplicated and sorted, colour keys sorted, scenes
    // ordered by displays then slot (A,B slot 1, A,B slot 9, then B,C), a default lens written as
    // auto, a factor written only for zoom, and a missing spotlight written as null.
    EXPECT_EQ(text,
              R"({"version":1,"preferences":{"layout":"spotlight","follow":"actions",)"
              R"("lens":{"kind":"zoom","factor":2.0},"spotlight_step":2,"canvas_width":1920,)"
              R"("canvas_height":1080,"desk_lift":true},"never_share":["a","b"],)"
              R"("colors":{"\"q\"":1,"z":3},"scenes":[)"
              R"({"displays":["A","B"],"slot":1,"layout":"split","lens":{"kind":"window"},"spotlight_step":2,"spotlight":"B","shared":[]},)"
              R"({"displays":["A","B"],"slot":9,"layout":"solo","lens":{"kind":"zoom","factor":1.5},"spotlight_step":0,"spotlight":"A","shared":["A"]},)"
              R"({"displays":["B","C"],"slot":2,"layout":"desk","lens":{"kind":"auto"},"spotlight_step":3,"spotlight":null,"shared":["B","C"]}]})");
    const auto back = persist::decode(text);
    ASSERT_TRUE(back.has_value());
    // Re-encoding the decoded state must give the same bytes, so the written form is a fixed point
    // of decode followed by encode.
    EXPECT_EQ(persist::encode(*back), text);
    EXPECT_EQ(back->preferences.lens, (Lens{Lens::Mode::Zoom, 2.0}));
}

TEST(Persist, DocumentsThatAreValid) {
    // Accepted documents include lenient ones: trailing whitespace, unknown fields at any depth, a
    // version key repeated with the same value, bounds hit exactly (canvas 64 and 16384, zoom
    // factor 8, spotlight_step 3), a factor in exponent form, duplicate marks and the
    // never_share_unsure flag.
    const std::string cases[] = {
        empty_core_document,
        R"({"version":1})",
        "{\"version\":1}\n \t\r",
        R"({"version":1,"unknown":[1,{"deep":true}],"preferences":{"other":0}})",
        R"({"version":1,"version":1})",
        with_preference(R"("canvas_width":64,"canvas_height":16384)"),
        with_preference(R"("lens":{"kind":"zoom","factor":8})"),
        with_preference(R"("lens":{"kind":"zoom","factor":1e0})"),
        with_preference(R"("spotlight_step":3)"),
        with_scene(R"({"displays":["A","B"],)" + valid_scene_fields + "}"),
        with_scene(R"({"displays":["A"],"spotlight":null,)" + valid_scene_fields + "}"),
        R"({"version":1,"never_share":["A","A","B"]})",
        R"({"version":1,"never_share":["A"],"never_share_unsure":true})",
    };
    for (const std::string& text : cases) {
        EXPECT_TRUE(persist::decode(text).has_value()) << text;
    }
}

TEST(Persist, DocumentsThatAreNotValid) {
    // deep is 100000 opening brackets then as many closing ones; the only requirement is that
    // decode refuses it like the other cases.
    std::string deep(100000, '[');
    deep += std::string(100000, ']');
    // Refused: text after the single value, a version that is missing, not the integer 1 or too
    // large, a repeated version with a new value, wrong container types, each bound passed by one
    // step, unknown names, negative or fractional colours, scene displays unsorted, repeated or
    // empty, slot 0, no shared list, a non-string spotlight, and a mark that is not UTF-8.
    const std::string cases[] = {
        "",
        "not json",
        "[]",
        R"({"version":1}x)",
        R"({"version":1}{})",
        R"({"version":2})",
        R"({"version":1.0})",
        R"({"version":-1})",
        R"({"version":"1"})",
        R"({"version":4294967297})",
        R"({"version":18446744073709551616})",
        R"({"preferences":{}})",
        R"({"version":1,"version":2})",
        R"({"version":1,"preferences":[]})",
        R"({"version":1,"scenes":{}})",
        R"({"version":1,"scenes":[1]})",
        with_preference(R"("canvas_width":63)"),
        with_preference(R"("canvas_height":16385)"),
        with_preference(R"("spotlight_step":4)"),
        with_preference(R"("spotlight_step":-1)"),
        with_preference(R"("spotlight_step":4294967296)"),
        with_preference(R"("lens":{"kind":"zoom","factor":8.5})"),
        with_preference(R"("lens":{"kind":"zoom","factor":0.5})"),
        with_preference(R"("lens":{"kind":"zoom"})"),
        with_preference(R"("lens":{"kind":"fisheye"})"),
        with_preference(R"("lens":"auto")"),
        with_preference(R"("layout":"grid")"),
        with_preference(R"("follow":"eyes")"),
        with_preference(R"("desk_lift":1)"),
        R"({"version":1,"never_share":"A"})",
        R"({"version":1,"never_share":[1]})",
        R"({"version":1,"never_share_unsure":1})",
        R"({"version":1,"colors":{"A":-1}})",
        R"({"version":1,"colors":{"A":1.5}})",
        R"({"version":1,"colors":[]})",
        with_scene(R"({"displays":["B","A"],)" + valid_scene_fields + "}"),
        with_scene(R"({"displays":["A","A"],)" + valid_scene_fields + "}"),
        with_scene(R"({"displays":[],)" + valid_scene_fields + "}"),
        with_scene(R"({"displays":["A"],"slot":0,"layout":"split","lens":{"kind":"off"},"spotlight_step":1,"shared":[]})"),
        with_scene(R"({"displays":["A"],"slot":1,"layout":"split","lens":{"kind":"off"},"spotlight_step":1})"),
        with_scene(R"({"displays":["A"],"spotlight":7,)" + valid_scene_fields + "}"),
        "{\"version\":1,\"never_share\":[\"\xff\"]}",
        "\xef\xbb\xbf{\"version\":1}",  // a byte-order mark is not part of the one value
        deep,
    };
    for (const std::string& text : cases) {
        // Only the first 120 characters are printed so the deep and long cases stay readable on
        // failure.
        EXPECT_FALSE(persist::decode(text).has_value()) << text.substr(0, 120);
    }
}

TEST(Persist, ColoursAreLimitedButNeverShareMarksAreNot) {
    persist::SavedState state;
    // 257 colours make the document invalid and 256 are accepted, so the colour map has a limit of
    // 256 entries.
    for (int i = 0; i < 257; ++i) state.colors["id" + std::to_string(i)] = 1;
    EXPECT_FALSE(persist::decode(persist::encode(state)).has_value());
    state.colors.erase("id0");
    EXPECT_TRUE(persist::decode(persist::encode(state)).has_value());

    // A mark is a promise never to show a display; refusing a document for
    // holding many would drop every one of them.
    for (int i = 0; i < 1000; ++i) state.never_share.push_back("id" + std::to_string(i));
    // The same document with 1000 marks added must still decode and keep all of them.
    const auto back = persist::decode(persist::encode(state));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->never_share.size(), 1000u);
}

TEST(Persist, AHugeStringIsReadWithoutHarm) {
    // A single 50,000,000-character mark must come back at exactly that length, so no length limit
    // applies to one mark.
    const std::string huge = R"({"version":1,"never_share":[")" + std::string(50'000'000, 'x') + R"("]})";
    const auto state = persist::decode(huge);
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->never_share.front().size(), 50'000'000u);
}

TEST(Persist, SalvageReadsTheMarksOfADamagedDocumentAsFarAsItCan) {
    // never_share is the sorted list salvage must recover; complete is true only when the whole
    // list was read from a version-1 document, and a bad field elsewhere does not clear it.
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> never_share;
        bool complete;
    };
    // A prefix valid up to the marks. The cut cases show that a mark cut mid-string is dropped
    // while those before it are kept, and that spaces and an escaped quote inside a mark are
    // handled.
    const std::string head = R"({"version":1,"preferences":{"layout":"desk"},)";
    // In the look-alike case the text of a never_share list sits inside a string value; only the
    // real list's A is recovered, so a key inside a string is never taken for the real one.
    const Case cases[] = {
        {"a bad field elsewhere", head + R"("never_share":["B","A"],"colors":{"A":-1}})", {"A", "B"}, true},
        {"no marks at all", R"({"version":1,"colors":{"A":-1}})", {}, true},
        {"a later version", R"({"version":2,"never_share":["A"]})", {"A"}, false},
        {"a version that is no integer", R"({"version":1.0,"never_share":["A"]})", {"A"}, false},
        {"no version", R"({"never_share":["A"]})", {"A"}, false},
        {"a mark that is no string", R"({"version":1,"never_share":["A",3,"B"]})", {"A", "B"}, false},
        {"marks that are no list", R"({"version":1,"never_share":"A"})", {}, false},
        {"not an object", R"(["never_share"])", {}, false},
        {"cut in a mark", head + R"("never_share":["A","B)", {"A"}, false},
        {"cut after a comma", head + R"("never_share":["A",)", {"A"}, false},
        {"cut after the marks", head + R"("never_share" : [ "A" , "B\"C" ],"colors":{"A":)", {"A", "B\"C"}, false},
        {"cut before the marks", head, {}, false},
        {"a look-alike in a string", R"({"version":1,"preferences":{"x":"\"never_share\":[\"Z\"]"},"never_share":["A")",
         {"A"}, false},
        {"not JSON", "never_share: A", {}, false},
        {"empty", "", {}, false},
    };
    for (const Case& c : cases) {
        const persist::Salvage salvage = persist::salvage(c.text);
        EXPECT_EQ(salvage.never_share, c.never_share) << c.name;
        EXPECT_EQ(salvage.complete, c.complete) << c.name;
    }
}

// Each test starts from a core that knows displays A, B and C with A in the spotlight, and with
// its events drained, so events seen later come only from the test's own calls.
class LoadState : public ::testing::Test {
protected:
    Core core;

    void SetUp() override {
        core.dispatch(command::SetTopology{three_wide()}, 0);
        core.drain_events();
    }
};

TEST_F(LoadState, InvalidDocumentChangesNothing) {
    core.dispatch(command::SetLayout{Layout::Desk}, 1);
    const Snapshot before = core.snapshot();
    const std::string saved = core.save_state();
    // Canvas width 1 is below the minimum of 64, so the whole document is refused; the valid
    // layout in the same document must not be applied, and no event may be raised.
    EXPECT_FALSE(core.load_state(R"({"version":1,"preferences":{"layout":"split","canvas_width":1}})"));
    EXPECT_EQ(core.snapshot(), before);
    EXPECT_EQ(core.save_state(), saved);
    EXPECT_TRUE(core.drain_events().empty());
}

TEST_F(LoadState, MinimalDocumentResetsPreferencesAndScenesButKeepsMarks) {
    core.dispatch(command::SetLayout{Layout::Desk}, 1);
    core.dispatch(command::SetNeverShare{"C", true}, 1);
    core.dispatch(command::SaveScene{3}, 1);
    ASSERT_NE(core.save_state().find(R"("slot":3)"), std::string::npos);

    // A document holding only the version resets preferences to their defaults (layout back to
    // spotlight) and clears the saved scene, yet the mark on C stays and the colours 0, 1 and 2 of
    // connected A, B and C are still written.
    ASSERT_TRUE(core.load_state(R"({"version":1})"));
    const std::string saved = core.save_state();
    EXPECT_EQ(core.snapshot().layout, Layout::Spotlight);
    EXPECT_NE(saved.find(R"("never_share":["C"])"), std::string::npos);
    EXPECT_NE(saved.find(R"("colors":{"A":0,"B":1,"C":2})"), std::string::npos);
    EXPECT_NE(saved.find(R"("scenes":[])"), std::string::npos);
}

TEST_F(LoadState, NeverShareMarksAreOnlyEverAdded) {
    core.dispatch(command::SetNeverShare{"X", true}, 1);
    // The core's own mark on X survives a load listing only B; the saved list is the sorted union
    // of both.
    ASSERT_TRUE(core.load_state(R"({"version":1,"never_share":["B"]})"));
    const std::string saved = core.save_state();
    EXPECT_NE(saved.find(R"("never_share":["B","X"])"), std::string::npos) << saved;
}

TEST_F(LoadState, MarkingTheSpotlitDisplayUnsharesItAndMovesTheSpotlight) {
    ASSERT_EQ(core.snapshot().spotlight, "A");
    // Loading a mark on the spotlit A unshares it and moves the spotlight to the next shared
    // display, B, raising a move event with false as its second field and a snapshot change.
    ASSERT_TRUE(core.load_state(R"({"version":1,"never_share":["A"]})"));
    const Snapshot snapshot = core.snapshot();
    EXPECT_EQ(snapshot.spotlight, "B");
    EXPECT_FALSE(snapshot.displays[0].shared);
    EXPECT_TRUE(snapshot.displays[0].never_share);
    const auto events = core.drain_events();
    EXPECT_NE(std::find(events.begin(), events.end(), Event{event::SpotlightMoved{"B", false}}), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), Event{event::SnapshotChanged{}}), events.end());
}

TEST_F(LoadState, SavedColoursRecolourConnectedDisplays) {
    // A saved colour for a connected display replaces the one it was given, so B goes from 1 to 3
    // while A keeps 0.
    ASSERT_TRUE(core.load_state(R"({"version":1,"colors":{"B":3}})"));
    EXPECT_EQ(core.snapshot().displays[1].color_index, 3u);
    EXPECT_EQ(core.snapshot().displays[0].color_index, 0u);
}

TEST_F(LoadState, WhatIsSavedLoadsBackUnchanged) {
    core.dispatch(command::SetLens{{Lens::Mode::Zoom, 2.0}}, 1);
    core.dispatch(command::SetShared{"C", false}, 1);
    core.dispatch(command::SaveScene{4}, 1);
    core.dispatch(command::SetFollow{Follow::Cursor}, 1);
    const std::string saved = core.save_state();

    // A fresh Core with no topology must load the text and save identical bytes, so the lens,
    // follow setting and saved scene survive even when no display is connected.
    Core other;
    ASSERT_TRUE(other.load_state(saved));
    EXPECT_EQ(other.save_state(), saved);
    EXPECT_EQ(other.snapshot().lens, (Lens{Lens::Mode::Zoom, 2.0}));
}

// What any reachable state saves must load back, in a fresh core as at the
// next start, with every never-share mark.
class RoundTrip : public LoadState {
protected:
    // Stands for the next start: a second Core loads the current save and must give back the
    // identical text.
    void expect_loads_back() {
        const std::string saved = core.save_state();
        Core next_start;
        ASSERT_TRUE(next_start.load_state(saved)) << saved.substr(0, 200);
        EXPECT_EQ(next_start.save_state(), saved);
    }

    // Builds a comma-separated list of quoted ids to splice into a never_share array, e.g.
    // marks("x", 3) gives "x0","x1","x2".
    static std::string marks(const std::string& prefix, int count) {
        std::string list;
        for (int i = 0; i < count; ++i) list += (i ? ",\"" : "\"") + prefix + std::to_string(i) + "\"";
        return list;
    }
};

TEST_F(RoundTrip, MarksOnConnectedDisplaysBeyondTheLimitForUnknownOnes) {
    // 256 marks on displays that are not connected reach the limit, so the further unknown one is
    // left out of the save while marks on connected A and B are still written, sorted ahead of
    // gone0.
    for (int i = 0; i < 256; ++i) core.dispatch(command::SetNeverShare{"gone" + std::to_string(i), true}, 1);
    core.dispatch(command::SetNeverShare{"unknown", true}, 1);
    core.dispatch(command::SetNeverShare{"A", true}, 1);
    core.dispatch(command::SetNeverShare{"B", true}, 1);
    const std::string saved = core.save_state();
    EXPECT_EQ(saved.find(R"("unknown")"), std::string::npos) << "an unknown display past the limit";
    EXPECT_NE(saved.find(R"("A","B","gone0")"), std::string::npos);
    expect_loads_back();
}

TEST_F(RoundTrip, LoadsAddMarksAndColoursBeyondWhatOneDocumentHolds) {
    std::string colors;
    for (int i = 0; i < 256; ++i) colors += (i ? ",\"c" : "\"c") + std::to_string(i) + "\":1";
    // Two loads of 256 marks each: the core keeps all 512 marks, and although 256 colours are
    // loaded, connected displays keep 0, 1 and 2.
    ASSERT_TRUE(core.load_state(R"({"version":1,"never_share":[)" + marks("x", 256) + R"(],"colors":{)" +
                                colors + "}}"));
    ASSERT_TRUE(core.load_state(R"({"version":1,"never_share":[)" + marks("y", 256) + "]}"));
    const std::string saved = core.save_state();
    for (const char* mark : {R"("x0")", R"("x255")", R"("y0")", R"("y255")"}) {
        EXPECT_NE(saved.find(mark), std::string::npos) << mark;
    }
    EXPECT_NE(saved.find(R"("A":0,"B":1,"C":2)"), std::string::npos) << "connected displays keep theirs";
    // Since decode refuses more than 256 colours, the save must stay within that limit even with
    // 259 known colours for it to load back.
    expect_loads_back();
}

TEST_F(RoundTrip, DisplayIdsThatAreNotUtf8AreRefused) {
    const std::string bad = "B\xff";
    core.dispatch(command::SetTopology{desk({display("A", 0), display(bad, 1920)})}, 1);
    core.dispatch(command::SetNeverShare{"\xfe", true}, 1);
    ASSERT_EQ(core.snapshot().displays.size(), 1u) << "a display the saved state could not name is never shown";
    EXPECT_EQ(core.snapshot().displays[0].id, "A");
    EXPECT_NE(core.save_state().find(R"("never_share":[])"), std::string::npos);
    expect_loads_back();
}

TEST_F(RoundTrip, ScenesSavedOnTopOfAFullLoadedDocument) {
    persist::SavedState state;
    // 2304 single-display scenes fill every place a document has for scenes.
    for (int i = 0; i < 2304; ++i) {
        const std::string id = std::to_string(10000 + i);
        state.scenes.push_back({{id}, 1, Layout::Split, {}, 2, std::nullopt, {id}});
    }
    core.dispatch(command::SetTopology{desk({display("10000", 0)})}, 1);
    ASSERT_TRUE(core.load_state(persist::encode(state)));
    // A new slot 2 scene does not fit and is not written, while slot 1, which already exists for
    // display 10000, is replaced with the current spotlight layout.
    core.dispatch(command::SaveScene{2}, 1);
    core.dispatch(command::SaveScene{1}, 1);
    const std::string saved = core.save_state();
    EXPECT_EQ(saved.find(R"("slot":2)"), std::string::npos) << "the document already holds every scene it may";
    EXPECT_NE(saved.find(R"({"displays":["10000"],"slot":1,"layout":"spotlight")"), std::string::npos)
        << "a scene may still be replaced";
    expect_loads_back();
}

TEST_F(LoadState, UnsharingSeveralMarkedDisplaysMovesTheSpotlightOnce) {
    ASSERT_EQ(core.snapshot().spotlight, "A");
    // A and B are marked in one load, so the spotlight goes straight to C with a single move event
    // and never passes through B.
    ASSERT_TRUE(core.load_state(R"({"version":1,"never_share":["A","B"]})"));
    EXPECT_EQ(core.snapshot().spotlight, "C");
    std::vector<std::string> moved_to;
    for (const Event& e : core.drain_events()) {
        if (const auto* moved = std::get_if<event::SpotlightMoved>(&e)) moved_to.push_back(moved->display);
    }
    EXPECT_EQ(moved_to, std::vector<std::string>{"C"}) << "never by way of a display about to be unshared";
}

TEST_F(LoadState, ASalvageWithAllItsMarksKeepsEveryOtherDisplayShared) {
    // The colour of A is invalid, yet the salvage is complete because every mark was read; only B
    // is held back, A and C stay shared, and no unsure flag is saved.
    const auto salvage = core.salvage_state(R"({"version":1,"never_share":["B"],"colors":{"A":-1}})");
    ASSERT_TRUE(salvage.has_value());
    EXPECT_TRUE(salvage->complete);
    const Snapshot snapshot = core.snapshot();
    EXPECT_TRUE(snapshot.displays[0].shared);
    EXPECT_FALSE(snapshot.displays[1].shared);
    EXPECT_TRUE(snapshot.displays[1].never_share);
    EXPECT_TRUE(snapshot.displays[2].shared);
    EXPECT_EQ(core.save_state().find("never_share_unsure"), std::string::npos);
}

// Marks lost with a damaged document may have covered any display, so none
// is shared until the presenter decides, even across a restart.
TEST_F(LoadState, AfterAnIncompleteSalvageNothingIsSharedUntilThePresenterDecides) {
    // The list is cut inside C, so only B is recovered and complete is false; the core then
    // unshares every display and clears the spotlight.
    const auto salvage = core.salvage_state(R"({"version":1,"never_share":["B","C)");
    ASSERT_TRUE(salvage.has_value());
    EXPECT_EQ(salvage->never_share, std::vector<std::string>{"B"});
    EXPECT_FALSE(salvage->complete);
    for (const DisplayState& d : core.snapshot().displays) EXPECT_FALSE(d.shared) << d.id;
    EXPECT_EQ(core.snapshot().spotlight, std::nullopt);

    Core next_start;
    // The undecided state must survive a save and load: in both the current core and a next-start
    // core, a newly connected D stays unshared.
    ASSERT_TRUE(next_start.load_state(core.save_state())) << core.save_state();
    next_start.dispatch(command::SetTopology{three_wide()}, 0);
    for (Core* c : {&core, &next_start}) {
        Topology grown = three_wide();
        grown.displays.push_back(display("D", 5760));
        c->dispatch(command::SetTopology{grown}, 2);
        for (const DisplayState& d : c->snapshot().displays) EXPECT_FALSE(d.shared) << d.id;
    }

    // Sharing C by hand is the presenter's decision. After it, new displays D and E join shared
    // again, A and B stay unshared, and the unsure flag is no longer saved.
    core.dispatch(command::SetShared{"C", true}, 3);
    EXPECT_TRUE(core.snapshot().displays[2].shared) << "C's mark was lost, and the presenter chose to share it";
    Topology more = three_wide();
    more.displays.push_back(display("D", 5760));
    more.displays.push_back(display("E", 7680));
    core.dispatch(command::SetTopology{more}, 4);
    EXPECT_TRUE(core.snapshot().displays[4].shared) << "displays join as before once the presenter has decided";
    EXPECT_FALSE(core.snapshot().displays[0].shared);
    EXPECT_FALSE(core.snapshot().displays[1].shared);
    EXPECT_EQ(core.save_state().find("never_share_unsure"), std::string::npos);
}

}  // namespace
}  // namespace zoriva::core
