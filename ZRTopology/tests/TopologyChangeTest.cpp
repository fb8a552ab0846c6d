/*
 * Checks how a TopologyChange sorts display IDs from an old and a new list into added, removed and
 * changed. Added and changed IDs come out in the new list's order. A display counts as changed
 * when any field differs, whether its frame or its virtual flag. A change that only reorders
 * displays equals an empty TopologyChange.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "zoriva/topology/TopologyChange.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Every display is 100 by 100 at the given x, so two descriptors with one id differ only where a
// test sets x or a flag.
DisplayDescriptor display(const char* id, double x = 0) {
    return {.id = DisplayID(id), .frame = {x, 0, 100, 100}};
}

TEST(TopologyChange, KeyedByIdentityInListOrder) {
    DisplayDescriptor movedB = display("b", 500);
    DisplayDescriptor virtualC = display("c");
    virtualC.isVirtual = true;
    // Traced: e and f are new, d is gone, a is unchanged, c differs in isVirtual and b in frame.x,
    // and c precedes b in the new list.
    const TopologyChange change({display("a"), display("b"), display("c"), display("d")},
                                {display("e"), virtualC, movedB, display("f"), display("a")});
    EXPECT_THAT(change.added, ElementsAre("e", "f"));
    EXPECT_THAT(change.removed, ElementsAre("d"));
    EXPECT_THAT(change.changed, ElementsAre("c", "b"));
}

TEST(TopologyChange, ReorderingAloneChangesNothing) {
    const TopologyChange change({display("a"), display("b")}, {display("b"), display("a")});
    EXPECT_EQ(change, TopologyChange{});
    EXPECT_THAT(TopologyChange({}, {}).added, IsEmpty());
}

}  // namespace
}  // namespace zoriva
