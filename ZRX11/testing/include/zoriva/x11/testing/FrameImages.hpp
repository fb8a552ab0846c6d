// Pictures of what a client read, for a person to look at; for a failed
// comparison, the frame a client read, the frame it should have read, and
// their difference (black where they agree, the absolute difference elsewhere).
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
// Writes `frame` as an RGB PNG at `path`; throws std::runtime_error when it cannot.
void writeFramePng(const std::string& path, const SharedFrame& frame);

std::string writeComparisonPngs(const std::string& stem, const SharedFrame& actual, const ExpectedPixel& expected);

}  // namespace zoriva::x11::testing
