/*
 * Checks MemorySurface, a CPU surface of packed BGRA pixels, and what Surface itself provides:
 * zeroed storage, a seed that moves when writable bytes are taken, opaque fills, clamped negative
 * sizes, distinct nonzero IDs and a use count that stops at zero.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "zoriva/foundation/MemorySurface.hpp"

namespace zoriva {
namespace {

TEST(MemorySurface, HoldsFourBytesPerPixelWithoutPadding) {
    const auto surface = MemorySurface::make(3, 2);
    EXPECT_EQ(surface->width(), 3);
    EXPECT_EQ(surface->height(), 2);
    EXPECT_EQ(surface->pixelFormat(), PixelFormat::bgra8);
    // Rows are width × 4 bytes with no padding: 3 × 4 = 12 per row, 24 for two rows.
    EXPECT_EQ(surface->bytesPerRow(), 12u);
    EXPECT_EQ(surface->bytes().size(), 24u);
    for (const auto byte : surface->bytes()) EXPECT_EQ(byte, 0);
}

TEST(MemorySurface, WritableBytesMoveTheSeedAndReadsDoNot) {
    const auto surface = MemorySurface::make(2, 1);
    const std::uint64_t before = surface->seed();
    // surface is a const pointer to a non-const surface, so surface->bytes() picks the writable
    // overload; this const reference picks the read-only one, which must leave the seed alone.
    const MemorySurface& reader = *surface;
    EXPECT_EQ(reader.bytes().size(), 8u);
    ASSERT_TRUE(reader.pixels());
    EXPECT_EQ(reader.pixels()->bytesPerRow, 8u);
    EXPECT_EQ(surface->seed(), before);

    surface->bytes()[0] = 7;
    EXPECT_NE(surface->seed(), before);
    // The pixels view shares storage with bytes(), so the earlier write shows through it.
    EXPECT_EQ(reader.pixels()->bytes[0], 7);
}

TEST(MemorySurface, FilledIsOneOpaqueColourInBgraOrder) {
    // 0x123456 is stored as blue 0x56, green 0x34, red 0x12, then alpha 0xFF.
    const auto surface = MemorySurface::filled(2, 3, 0x123456);
    ASSERT_EQ(surface->bytes().size(), 24u);
    for (std::size_t i = 0; i < 24; i += 4) {
        EXPECT_EQ(surface->bytes()[i], 0x56);
        EXPECT_EQ(surface->bytes()[i + 1], 0x34);
        EXPECT_EQ(surface->bytes()[i + 2], 0x12);
        EXPECT_EQ(surface->bytes()[i + 3], 0xFF);
    }
}

TEST(MemorySurface, NegativeSizeMakesAnEmptySurface) {
    // Width −5 becomes 0 while height stays 10, so no bytes are held.
    const auto surface = MemorySurface::make(-5, 10);
    EXPECT_EQ(surface->width(), 0);
    EXPECT_EQ(surface->height(), 10);
    EXPECT_TRUE(surface->bytes().empty());
}

TEST(Surface, IDsAreDistinctAndNeverZero) {
    std::set<Surface::ID> ids;
    for (int i = 0; i < 100; ++i) {
        // Each surface is freed at the end of its iteration, yet the set reaches 100, so no ID
        // repeats here.
        const auto surface = MemorySurface::make(1, 1);
        EXPECT_NE(surface->id(), 0u);
        ids.insert(surface->id());
    }
    EXPECT_EQ(ids.size(), 100u);
}

TEST(Surface, UseCountRisesAndFallsButNeverBelowZero) {
    const std::shared_ptr<Surface> surface = MemorySurface::make(1, 1);
    EXPECT_FALSE(surface->isInUse());
    surface->incrementUseCount();
    surface->incrementUseCount();
    EXPECT_EQ(surface->useCount(), 2);
    surface->decrementUseCount();
    EXPECT_TRUE(surface->isInUse());
    surface->decrementUseCount();
    // This third decrement at zero leaves the count at 0; the next increment starts again from 1.
    surface->decrementUseCount();
    EXPECT_EQ(surface->useCount(), 0);
    EXPECT_FALSE(surface->isInUse());
    surface->incrementUseCount();
    EXPECT_EQ(surface->useCount(), 1);
}

}  // namespace
}  // namespace zoriva
