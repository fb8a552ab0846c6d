// Pictures of a failed image comparison, for a person to look at: the frame
// a client read, the frame it should have read, and their difference (black
// where they agree, the absolute difference elsewhere).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "zoriva/x11/testing/MeetingClient.hpp"

namespace zoriva::x11::testing {

// 0xRRGGBB the frame should hold at (x, y).
using ExpectedPixel = std::function<std::uint32_t(std::int32_t x, std::int32_t y)>;

// Counts the pixels of `actual` that differ from `expected` by more than
// `tolerance` levels in any channel.
std::int64_t mismatchedPixels(const SharedFrame& actual, const ExpectedPixel& expected, int tolerance = 0);

// Writes `<stem>-actual.png`, `<stem>-expected.png` and `<stem>-difference.png`
// in the test's temporary directory; returns the stem's full path.
std::string writeComparisonPngs(const std::string& stem, const SharedFrame& actual, const ExpectedPixel& expected);

}  // namespace zoriva::x11::testing
