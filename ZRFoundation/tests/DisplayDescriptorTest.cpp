/*
 * Checks shareable and deskOrdered. Both sort displays by the frame's left edge, then its top,
 * then ID, using the frame's min corner so that negative sizes count. shareable also drops virtual
 * displays, and displays with identical keys keep their input order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zoriva/foundation/DisplayDescriptor.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;

// Builds a descriptor with only the id, frame and virtual flag set; every other field keeps its
// default.
DisplayDescriptor display(const char* id, Rect frame, bool isVirtual = false) {
    DisplayDescriptor descriptor;
    descriptor.id = id;
    descriptor.frame = frame;
    descriptor.isVirtual = isVirtual;
    return descriptor;
}

std::vector<std::string> ids(const std::vector<DisplayDescriptor>& displays) {
    std::vector<std::string> result;
    for (const auto& d : displays) result.push_back(d.id.raw);
    return result;
}

TEST(DisplayDescriptor, ShareableDropsVirtualDisplaysAndOrdersByXThenYThenID) {
    const std::vector<DisplayDescriptor> displays{
        display("right", {1920, 0, 1920, 1080}),
        display("lower-b", {0, 1080, 1920, 1080}),
        display("virtual", {-1920, 0, 1920, 1080}, true),
        display("lower-a", {0, 1080, 1920, 1080}),
        display("upper", {0, 0, 1920, 1080}),
        display("left", {0, 0, -1280, 800}),  // starts at x -1280
    };
    // "left" has frame (0,0,-1280,800), so its min x is -1280 and it sorts before "upper" at 0.
    // lower-a and lower-b share x and y, so ID order puts lower-a first. deskOrdered keeps
    // "virtual", whose x of -1920 puts it first.
    EXPECT_THAT(ids(shareable(displays)),
                ElementsAre("left", "upper", "lower-a", "lower-b", "right"));
    EXPECT_THAT(ids(deskOrdered(displays)),
                ElementsAre("virtual", "left", "upper", "lower-a", "lower-b", "right"));
}

TEST(DisplayDescriptor, DeskOrderKeepsTheGivenOrderOfIdenticalKeys) {
    // The copies differ only in cgDisplayID, which shows which one came first, so the order proves
    // the sort is stable.
    auto first = display("same", {0, 0, 10, 10});
    auto second = first;
    first.cgDisplayID = 1;
    second.cgDisplayID = 2;
    const auto ordered = deskOrdered({first, second});
    ASSERT_EQ(ordered.size(), 2u);
    EXPECT_EQ(ordered[0].cgDisplayID, 1u);
    EXPECT_EQ(ordered[1].cgDisplayID, 2u);
}

}  // namespace
}  // namespace zoriva
