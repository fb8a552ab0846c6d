/*
 * Formats numbers as display text: pixels per point to two decimals, durations as a clock or in
 * words, display counts and canvas sizes. Each double input is clamped to [0, 1e12] first, so
 * negatives and NaN print as zero and huge values stay within int64.
 */
#include "zoriva/ui/ZRFormat.hpp"

#include <cmath>
#include <cstdio>

namespace zoriva::ZRFormat {

namespace {

// Large enough for any real duration or ratio, small enough to round-trip through int64.
constexpr double largest = 1e12;

// `value` as a whole number within [0, largest]; NaN is 0.
std::int64_t wholeClamped(double value) {
    // Written as !(value > 0) so that NaN, which fails every comparison, also returns 0.
    if (!(value > 0)) return 0;
    return static_cast<std::int64_t>(std::fmin(value, largest));
}

std::string twoDigits(std::int64_t value) {
    char text[8];
    // value % 100 keeps only the last two digits, so the text always fits the buffer; 7 becomes
    // "07".
    std::snprintf(text, sizeof text, "%02lld", static_cast<long long>(value % 100));
    return text;
}

std::string counted(std::int64_t count, const char* unit) {
    return std::to_string(count) + " " + unit + (count == 1 ? "" : "s");
}

}  // namespace

std::string pxPerPt(double value) {
    const double clamped = value > 0 ? std::fmin(value, largest) : 0;  // NaN included
    // Rounds to hundredths before splitting into whole and fraction, so 1.999 gives 200, printed
    // "2.00".
    const auto hundredths = static_cast<std::int64_t>(std::round(clamped * 100));
    return std::to_string(hundredths / 100) + "." + twoDigits(hundredths % 100);
}

std::string timer(double seconds) {
    const std::int64_t total = wholeClamped(std::floor(seconds));
    const std::int64_t hours = total / 3600;
    const std::int64_t minutes = total / 60 % 60;
    const std::string tail = twoDigits(total % 60);
    // Under an hour the hours are left out and the minutes are not padded: 125 s gives "2:05",
    // while 3725 s gives "1:02:05".
    if (hours == 0) return std::to_string(minutes) + ":" + tail;
    return std::to_string(hours) + ":" + twoDigits(minutes) + ":" + tail;
}

std::string spokenDuration(double seconds) {
    const std::int64_t total = wholeClamped(std::floor(seconds));
    const std::int64_t parts[] = {total / 3600, total / 60 % 60, total % 60};
    const char* units[] = {"hour", "minute", "second"};
    std::string text;
    for (int i = 0; i < 3; ++i) {
        // Zero parts are skipped, so 3605 s reads "1 hour, 5 seconds"; when every part is zero the
        // result falls back to "0 seconds".
        if (parts[i] == 0) continue;
        if (!text.empty()) text += ", ";
        text += counted(parts[i], units[i]);
    }
    return text.empty() ? counted(0, "second") : text;
}

std::string displayCount(std::int64_t count) { return counted(count, "display"); }

std::string canvas(const PixelSize& size) {
    return std::to_string(size.width) + " × " + std::to_string(size.height);
}

}  // namespace zoriva::ZRFormat
