/*
 * Tests ShmSegment against a headless desk. For each kind of segment, the server fills it through
 * MIT-SHM GetImage, and the pixels stay readable in the shared memory after the segment is
 * released. A connection that failed to open must be refused with a readable message for each
 * kind.
 */
#include <gtest/gtest.h>

#include "zoriva/x11/ShmSegment.hpp"
#include "zoriva/x11/XReply.hpp"
#include "zoriva/x11/testing/HeadlessDesk.hpp"

namespace zoriva::x11 {
namespace {

using testing::HeadlessDesk;

// The server writes a window's pixels into each kind of segment, and they
// stay readable through `memory()` after the segment itself has gone.
TEST(ShmSegmentTest, TheServerFillsEachKindAndThePixelsOutliveTheSegment) {
    HeadlessDesk desk;
    xcb_connection_t* c = desk.connection();
    desk.openWindow({.x = 10, .y = 20, .width = 50, .height = 40, .colour = 0x3366CC, .overrideRedirect = true});
    // 50x40 pixels at four bytes each come to 8000 bytes, the window's whole Z-pixmap image.
    const std::size_t bytes = 50 * 40 * 4;
    for (const auto kind : {ShmSegment::Kind::systemV, ShmSegment::Kind::descriptor}) {
        SCOPED_TRACE(int(kind));
        auto made = ShmSegment::make(c, bytes, kind);
        ASSERT_TRUE(made.segment) << made.error;
        ASSERT_EQ(made.segment->size(), bytes);
        const auto image = reply(c, "ShmGetImage",
                                 xcb_shm_get_image(c, desk.root(), 10, 20, 50, 40, ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                                   made.segment->id(), 0),
                                 xcb_shm_get_image_reply);
        ASSERT_TRUE(image) << image.error().describe();
        // The memory pointer keeps the pixels reachable after the segment is reset. The round trip
        // makes the server handle whatever the reset sent before the pixels are checked.
        const std::shared_ptr<std::uint8_t> kept = made.segment->memory();
        made.segment.reset();
        desk.sync();
        // Checks the first and last pixels, whose bytes come blue, green, red, so 0x3366CC reads
        // CC 66 33.
        for (const std::size_t pixel : {std::size_t(0), bytes / 4 - 1}) {
            EXPECT_EQ(kept.get()[pixel * 4 + 0], 0xCC);
            EXPECT_EQ(kept.get()[pixel * 4 + 1], 0x66);
            EXPECT_EQ(kept.get()[pixel * 4 + 2], 0x33);
        }
    }
}

TEST(ShmSegmentTest, ABrokenConnectionRefusesTheSegment) {
    // The test first asserts that xcb_connect to :4242 yields a connection already in error,
    // before relying on that.
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> broken(xcb_connect(":4242", nullptr),
                                                                              &xcb_disconnect);
    ASSERT_TRUE(xcb_connection_has_error(broken.get()));
    for (const auto kind : {ShmSegment::Kind::systemV, ShmSegment::Kind::descriptor}) {
        SCOPED_TRACE(int(kind));
        const auto made = ShmSegment::make(broken.get(), 4096, kind);
        EXPECT_FALSE(made.segment);
        EXPECT_EQ(made.failure, ShmSegment::Failure::refused);
        EXPECT_NE(made.error.find("the X connection is broken"), std::string::npos) << made.error;
    }
}

}  // namespace
}  // namespace zoriva::x11
