/*
 * Derives the menu bar icon's state from a stage snapshot and the permission, gives that state a
 * spoken label, and lays out the icon's drawn parts inside a given size. Missing permission
 * outranks every air state, and only the live and hold states carry a count of shared displays.
 * The layout centres a 16 by 13 unit grid in the size and rounds each part's edges to whole
 * points.
 */
#include "zoriva/ui/MenuBarIcon.hpp"

#include <algorithm>
#include <cmath>

#include "zoriva/foundation/Overloaded.hpp"
#include "zoriva/ui/ZRFormat.hpp"

namespace zoriva {

namespace {

// Counts tiles that are shared and not marked never-share, so a marked tile never adds to the
// count shown in the label.
std::int64_t sharedCount(const StageSnapshot& snapshot) {
    return std::count_if(snapshot.tiles.begin(), snapshot.tiles.end(),
                         [](const DisplayTile& tile) { return tile.isShared && !tile.isNeverShare; });
}

// Rounds each edge to the nearest whole point so a small icon stays crisp.
Rect pixelAligned(double left, double top, double right, double bottom) {
    // Edges are rounded first, and width and height are the differences of the rounded edges; e.g.
    // left 1.4 and right 3.6 give x 1 and width 3.
    const double l = std::round(left), t = std::round(top);
    return {l, t, std::round(right) - l, std::round(bottom) - t};
}

}  // namespace

MenuBarIcon::State MenuBarIcon::state(const StageSnapshot& snapshot, PermissionState permission) {
    // Any permission other than granted shows the attention state, whatever the air state is.
    if (permission != PermissionState::granted) return NeedsAttention{};
    switch (snapshot.air) {
        case AirState::slate: return Idle{};
        case AirState::live: return Live{sharedCount(snapshot)};
        case AirState::hold: return Hold{sharedCount(snapshot)};
        case AirState::panic: return Panic{};
    }
    // Reached only for an air value outside the four listed cases.
    return NeedsAttention{};
}

std::string MenuBarIcon::accessibilityLabel(const State& state) {
    return std::visit(
        Overloaded{
            [](const Idle&) -> std::string { return "Zoriva, ready"; },
            [](const Live& live) { return "Zoriva, live with " + ZRFormat::displayCount(live.sharedCount); },
            [](const Hold& hold) {
                return "Zoriva, on hold with " + ZRFormat::displayCount(hold.sharedCount);
            },
            [](const Panic&) -> std::string { return "Zoriva, panic, everything blanked"; },
            [](const NeedsAttention&) -> std::string { return "Zoriva, needs setup"; },
        },
        state);
}

MenuBarIcon::Geometry::Layout MenuBarIcon::Geometry::layout(Size size) {
    // A zero, negative or NaN width or height returns a value-initialized layout; the negated test
    // is what catches NaN.
    if (!(size.width > 0 && size.height > 0)) return {};
    // A 16:10 picture, as wide as the icon allows with room for the attention bar below.
    const double unit = std::min(size.width / 16, size.height / 13);
    // Centres the grid in the size; e.g. 22 by 16 gives unit min(1.375, 1.2308) = 1.2308, so left
    // is (22 - 19.69) / 2 ≈ 1.15 and top is 0.
    const double left = (size.width - 16 * unit) / 2;
    const double top = (size.height - 13 * unit) / 2;
    // Arguments are grid edges (left, top, right, bottom), not origin and size; they are scaled by
    // unit, offset, then snapped.
    auto at = [&](double l, double t, double r, double b) {
        return pixelAligned(left + l * unit, top + t * unit, left + r * unit, top + b * unit);
    };
    Layout layout;
    layout.picture = at(0, 0, 16, 10);
    layout.litPane = at(1.5, 1.5, 10, 8.5);
    layout.upperRailPane = at(11, 1.5, 14.5, 4.5);
    layout.lowerRailPane = at(11, 5.5, 14.5, 8.5);
    layout.pauseBars = {at(4, 3, 5.5, 7), at(6.5, 3, 8, 7)};
    // The attention bar spans grid rows 11.5 to 13, below the picture's 10 rows.
    layout.attentionBar = at(4, 11.5, 12, 13);
    return layout;
}

// Prints the state's short name, adding the shared count for live and hold.
std::ostream& operator<<(std::ostream& out, const MenuBarIcon::State& state) {
    return std::visit(Overloaded{
                          [&](const MenuBarIcon::Idle&) -> std::ostream& { return out << "idle"; },
                          [&](const MenuBarIcon::Live& live) -> std::ostream& {
                              return out << "live(" << live.sharedCount << ")";
                          },
                          [&](const MenuBarIcon::Hold& hold) -> std::ostream& {
                              return out << "hold(" << hold.sharedCount << ")";
                          },
                          [&](const MenuBarIcon::Panic&) -> std::ostream& { return out << "panic"; },
                          [&](const MenuBarIcon::NeedsAttention&) -> std::ostream& {
                              return out << "needsAttention";
                          },
                      },
                      state);
}

std::ostream& operator<<(std::ostream& out, const MenuBarIcon::Geometry::Layout& layout) {
    return out << "MenuBarIcon layout(picture " << layout.picture << ", lit " << layout.litPane
               << ", rail " << layout.upperRailPane << " " << layout.lowerRailPane << ", pause "
               << layout.pauseBars[0] << " " << layout.pauseBars[1] << ", attention "
               << layout.attentionBar << ")";
}

}  // namespace zoriva
