/*
 * Decides where the heads-up panel opens and stores its top-left corner as text. resolve() puts a
 * saved corner on the screen that would show most of the panel, clamped inside that screen's
 * inset. Otherwise it uses the bottom centre of the main visible frame. The corner is written as
 * "{x, y}" and read back by a strict parser that rejects trailing text and non-finite numbers.
 */
#include "zoriva/ui/HUDPlacement.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zoriva::HUDPlacement {

namespace {

// Clamps toward `high` first, so when the range is empty `low` wins.
double clampPreferringLow(double value, double low, double high) {
    return std::max(low, std::min(value, high));
}

// Because the test is strictly greater, the first of equally overlapping screens wins, and a panel
// that touches no screen gives none.
std::optional<Rect> screenShowingMost(Point topLeft, Size panel, const std::vector<Rect>& frames) {
    const Rect placed{topLeft.x, topLeft.y, panel.width, panel.height};
    std::optional<Rect> best;
    double bestArea = 0;
    for (const Rect& frame : frames) {
        const auto overlap = frame.intersection(placed);
        const double area = overlap ? overlap->area() : 0;
        if (area > bestArea) {
            bestArea = area;
            best = frame;
        }
    }
    return best;
}

Point bottomCentre(Size panel, const Rect& frame) {
    const Rect screen = frame.standardized();
    // Rounded to whole points; the bottom edge sits bottomMargin above the screen's bottom.
    return {std::round(screen.x + (screen.width - panel.width) / 2),
            std::round(screen.maxY() - bottomMargin - panel.height)};
}

// Skips leading spaces only, reads one number and advances text past it; the spaces stay consumed
// even when parsing fails.
std::optional<double> parseNumber(std::string_view& text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || !std::isfinite(value)) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

bool consume(std::string_view& text, char expected) {
    if (text.empty() || text.front() != expected) return false;
    text.remove_prefix(1);
    return true;
}

}  // namespace

Point clamp(Point topLeft, Size panel, const Rect& frame) {
    const Rect screen = frame.standardized();
    const double left = screen.minX() + screenInset;
    const double top = screen.minY() + screenInset;
    // right and bottom are the largest top-left values that keep the panel inside. For example, a
    // 1440-wide screen at 0 and a 300-wide panel allow x from screenInset to 1140 − screenInset.
    const double right = screen.maxX() - screenInset - panel.width;
    const double bottom = screen.maxY() - screenInset - panel.height;
    return {clampPreferringLow(topLeft.x, left, right), clampPreferringLow(topLeft.y, top, bottom)};
}

Point resolve(std::optional<Point> saved, Size panel, const std::vector<Rect>& visibleFrames,
              const Rect& mainVisibleFrame) {
    // A saved corner that overlaps no visible screen is ignored.
    if (saved) {
        if (const auto screen = screenShowingMost(*saved, panel, visibleFrames)) {
            return clamp(*saved, panel, *screen);
        }
    }
    return bottomCentre(panel, mainVisibleFrame);
}

std::string pointString(Point point) {
    char text[64];
    // Without a format argument, to_chars writes the shortest text that reads back to the same
    // double, so saving and parsing keep the exact value, for example "{12.5, 40}".
    auto* end = std::to_chars(text, text + sizeof text, point.x).ptr;
    *end++ = ',';
    *end++ = ' ';
    end = std::to_chars(end, text + sizeof text, point.y).ptr;
    return "{" + std::string(text, end) + "}";
}

std::optional<Point> parsePointString(std::string_view text) {
    if (!consume(text, '{')) return std::nullopt;
    const auto x = parseNumber(text);
    if (!x || !consume(text, ',')) return std::nullopt;
    const auto y = parseNumber(text);
    // Spaces are allowed only before each number: "{1, 2}" and "{ 1,2}" parse, but "{1 , 2}", "{1,
    // 2 }" and anything after the brace do not.
    if (!y || !consume(text, '}') || !text.empty()) return std::nullopt;
    return Point{*x, *y};
}

std::optional<Point> savedTopLeft(const SettingsStore& settings) {
    const auto text = settings.string(topLeftKey);
    // A missing key or unparsable text gives no saved corner.
    return text ? parsePointString(*text) : std::nullopt;
}

void saveTopLeft(SettingsStore& settings, Point topLeft) {
    settings.setString(topLeftKey, pointString(topLeft));
}

}  // namespace zoriva::HUDPlacement
