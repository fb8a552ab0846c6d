/*
 * Tests X11Connection on a headless desk. It covers extension discovery and versions, how missing
 * or old extensions are named, the one-line failure when no display answers, the reply and check
 * helpers that attach the request name to errors, the atom cache and root event selections that
 * accumulate.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <xcb/randr.h>

#include "zoriva/x11/X11Connection.hpp"
#include "zoriva/x11/testing/HeadlessDesk.hpp"

namespace zoriva::x11 {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::HeadlessDesk;

class X11ConnectionTest : public ::testing::Test {
protected:
    HeadlessDesk desk;
    // Members start in declaration order, so the connection opens after the desk exists.
    std::unique_ptr<X11Connection> connection = X11Connection::open(desk.display()).connection;
};

TEST_F(X11ConnectionTest, FindsEveryExtensionOnTheDeskAtTheNeededVersion) {
    ASSERT_TRUE(connection);
    const X11Extensions& found = connection->extensions();
    EXPECT_THAT(found.missing(), IsEmpty());
    // All nine extensions must be found on the desk.
    EXPECT_EQ(found.found().size(), 9u);
    EXPECT_EQ(found.randr.major, 1u);
    // RandR must be 1.5 or later and XInput 2.2 or later; a firstEvent above 0 means RandR's base
    // event code was read.
    EXPECT_GE(found.randr.minor, 5u);
    EXPECT_GT(found.randr.firstEvent, 0);
    EXPECT_GE(found.xinput.minor, 2u);
}

TEST(X11ExtensionsTest, NamesWhatIsMissingOrTooOld) {
    X11Extensions found;
    // Marks every extension usable, then makes RandR present but at 1.4 and XTest absent;
    // missing() names both, in this order, with their reasons.
    for (const ExtensionInfo* info : found.all()) const_cast<ExtensionInfo*>(info)->usable = true;
    found.randr = {.name = "RANDR", .present = true, .usable = false, .major = 1, .minor = 4};
    found.xtest = {.name = "XTEST"};
    EXPECT_THAT(found.missing(), ::testing::ElementsAre("RANDR (1.4 is too old)", "XTEST (missing)"));
}

TEST(X11ConnectionOpenTest, RefusesWithOneLineWhenThereIsNoDisplay) {
    const auto opened = X11Connection::open(":4093");
    EXPECT_FALSE(opened.connection);
    EXPECT_THAT(opened.error, HasSubstr("Cannot open the X display :4093"));
    // The error must be a single line, with no newline anywhere.
    EXPECT_EQ(opened.error.find('\n'), std::string::npos);
}

TEST_F(X11ConnectionTest, RepliesAndErrorsNameTheRequest) {
    xcb_connection_t* c = connection->xcb();
    const auto good = reply(c, "GetGeometry", xcb_get_geometry(c, connection->root()), xcb_get_geometry_reply);
    ASSERT_TRUE(good);
    // 1920 is the root width of a desk built without monitors given.
    EXPECT_EQ(good->width, 1920);

    const auto bad = reply(c, "GetGeometry", xcb_get_geometry(c, 0x1234567), xcb_get_geometry_reply);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().request, "GetGeometry");
    EXPECT_EQ(bad.error().code, XCB_DRAWABLE);
    // BadDrawable is code 9; the text names the request, the error and the bad resource in hex.
    EXPECT_EQ(bad.error().describe(), "GetGeometry failed: BadDrawable (code 9, resource 0x1234567)");

    // check gives the error of a failed checked request, and nothing when MapWindow on the root
    // succeeds.
    const auto refused = check(c, "DestroyWindow", xcb_destroy_window_checked(c, 0x1234567));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, XCB_WINDOW);
    EXPECT_FALSE(check(c, "MapWindow", xcb_map_window_checked(c, connection->root())));
}

TEST_F(X11ConnectionTest, AtomCacheInternsOnceAndAgreesWithTheServer) {
    AtomCache& atoms = connection->atoms();
    // Asking again for EDID must return the same atom, and _NET_WM_PID must match an InternAtom
    // sent directly with only_if_exists 1, 11 being the name's length.
    atoms.prefetch({"EDID", "_NET_WM_PID"});
    const xcb_atom_t edid = atoms["EDID"];
    EXPECT_NE(edid, XCB_ATOM_NONE);
    EXPECT_EQ(atoms["EDID"], edid);
    xcb_connection_t* c = connection->xcb();
    const auto direct = reply(c, "InternAtom", xcb_intern_atom(c, 1, 11, "_NET_WM_PID"), xcb_intern_atom_reply);
    ASSERT_TRUE(direct);
    EXPECT_EQ(atoms["_NET_WM_PID"], direct->atom);
}

TEST_F(X11ConnectionTest, RootEventSelectionsAddUp) {
    // Each call adds to the root's event mask rather than replacing it, so this client's mask ends
    // with both bits.
    ASSERT_FALSE(connection->selectRootEvents(XCB_EVENT_MASK_STRUCTURE_NOTIFY));
    ASSERT_FALSE(connection->selectRootEvents(XCB_EVENT_MASK_PROPERTY_CHANGE));
    xcb_connection_t* c = connection->xcb();
    const auto attributes = reply(c, "GetWindowAttributes", xcb_get_window_attributes(c, connection->root()),
                                  xcb_get_window_attributes_reply);
    ASSERT_TRUE(attributes);
    EXPECT_EQ(attributes->your_event_mask, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE);
}

}  // namespace
}  // namespace zoriva::x11
