/*
 * Checks that the display identity gives each canvas, from the smallest to the largest that a
 * start accepts, a fixed serial number and a physical size in millimetres.
 */
#include <gtest/gtest.h>

#include "zoriva/sinks/VirtualDisplayIdentity.hpp"

namespace zoriva {
namespace {

TEST(VirtualDisplayIdentity, SerialAndPhysicalSizeComeFromTheCanvas) {
    struct Case {
        PixelSize canvas;
        std::uint32_t serial;
        Size millimetres;
    };
    const Case cases[] = {
        {{1920, 1080}, 0x07800438, {530, 298}},
        {{1280, 720}, 0x050002D0, {353, 199}},
        {{64, 64}, 0x00400040, {18, 18}},
        {{16384, 16384}, 0x40004000, {4523, 4523}},
    };
    for (const Case& c : cases) {
        // Labels any failure with the canvas it came from, since every case shares these three
        // checks.
        SCOPED_TRACE(c.canvas.description());
        EXPECT_EQ(VirtualDisplayIdentity::serialNumber(c.canvas), c.serial);
        // The first-choice serial keeps the alternate bit clear, so setting that bit always yields
        // a different second serial.
        EXPECT_EQ(VirtualDisplayIdentity::serialNumber(c.canvas) & VirtualDisplayIdentity::alternateSerialBit, 0u);
        EXPECT_EQ(VirtualDisplayIdentity::physicalSize(c.canvas), c.millimetres);
    }
}

}  // namespace
}  // namespace zoriva
