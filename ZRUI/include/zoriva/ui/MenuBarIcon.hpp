// The tray item: its state at a glance, what it says to assistive
// technology, and the rectangles of its drawing.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <variant>

#include "zoriva/foundation/PermissionState.hpp"
#include "zoriva/foundation/Rect.hpp"
#include "zoriva/foundation/StageSnapshot.hpp"
#include "zoriva/foundation/Size.hpp"

namespace zoriva {

struct MenuBarIcon {
    // `sharedCount` counts the shared displays that are not never-share.
    struct Idle { bool operator==(const Idle&) const = default; };
    struct Live {
        std::int64_t sharedCount = 0;
        bool operator==(const Live&) const = default;
    };
    struct Hold {
        std::int64_t sharedCount = 0;
        bool operator==(const Hold&) const = default;
    };
    struct Panic { bool operator==(const Panic&) const = default; };
    struct NeedsAttention { bool operator==(const NeedsAttention&) const = default; };

    using State = std::variant<Idle, Live, Hold, Panic, NeedsAttention>;

    // Without screen-recording permission the icon asks for attention whatever the air.
    static State state(const StageSnapshot& snapshot, PermissionState permission);
    // "Zoriva, ready", "Zoriva, live with 2 displays", ...
    static std::string accessibilityLabel(const State& state);

    struct Geometry {
        // The drawing in the icon's own points, origin top-left: a picture
        // frame holding the spotlight pane on the left and two rail panes on
        // the right; pause bars over the spotlight pane for hold; a bar under
        // the frame when attention is needed.
        struct Layout {
            Rect picture{};
            Rect litPane{};
            Rect upperRailPane{};
            Rect lowerRailPane{};
            std::array<Rect, 2> pauseBars{};
            Rect attentionBar{};

            bool operator==(const Layout&) const = default;
        };

        // The layout for an icon of `size` (18 x 18 in the tray, larger for
        // sharper screens); a size that is not positive gives empty rectangles.
        static Layout layout(Size size);
    };
};

std::ostream& operator<<(std::ostream& out, const MenuBarIcon::State& state);
std::ostream& operator<<(std::ostream& out, const MenuBarIcon::Geometry::Layout& layout);

}  // namespace zoriva
