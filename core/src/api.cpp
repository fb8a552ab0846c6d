/*
 * Gives text forms of the core value types for logs and test output. Enumerations print through
 * one helper that indexes a name table by the enumerator's underlying value, so each table has to
 * list names in declaration order. Structured types print their main fields inline, and Event
 * dispatches on whichever variant alternative it holds.
 */
#include "zoriva/core/api.hpp"

#include <array>

#include "zoriva/core/target.hpp"

namespace zoriva::core {

namespace {

template <typename Enum, std::size_t N>
std::ostream& print_name(std::ostream& out, Enum value, const std::array<const char*, N>& names) {
    // The enumerator's underlying value is the table index.
    const auto index = static_cast<std::size_t>(value);
    // Any value past the table, for instance one cast in from an integer, prints "?" instead of
    // reading out of bounds.
    return out << (index < N ? names[index] : "?");
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Rect& rect) {
    return out << "Rect(" << rect.x << ", " << rect.y << ", " << rect.w << " x " << rect.h << ")";
}

std::ostream& operator<<(std::ostream& out, Air air) {
    // Names follow the enumerators in declaration order; adding an enumerator without a name here
    // makes it print "?".
    return print_name(out, air, std::array{"Slate", "Live", "Hold", "Panic"});
}

std::ostream& operator<<(std::ostream& out, Layout layout) {
    return print_name(out, layout, std::array{"Desk", "Spotlight", "Split", "Inset", "Solo"});
}

std::ostream& operator<<(std::ostream& out, Follow follow) {
    return print_name(out, follow, std::array{"Off", "Actions", "Cursor", "Window"});
}

std::ostream& operator<<(std::ostream& out, TileKind kind) {
    return print_name(out, kind, std::array{"Live", "Blank", "Ghost", "Placeholder"});
}

std::ostream& operator<<(std::ostream& out, TileRole role) {
    return print_name(out, role, std::array{"Spotlight", "Context", "Primary"});
}

std::ostream& operator<<(std::ostream& out, LabelStyle style) {
    return print_name(out, style, std::array{"Hidden", "Numeral", "Full"});
}

std::ostream& operator<<(std::ostream& out, LabelCorner corner) {
    return print_name(out, corner,
                      std::array{"TopLeft", "TopRight", "BottomLeft", "BottomRight"});
}

std::ostream& operator<<(std::ostream& out, Readability readability) {
    return print_name(out, readability,
                      std::array{"Crisp", "Readable", "HeadlinesOnly", "ShapeOnly"});
}

std::ostream& operator<<(std::ostream& out, Motion motion) {
    return print_name(out, motion, std::array{"Cut", "Move", "Change", "Enter", "Reframe"});
}

std::ostream& operator<<(std::ostream& out, const Lens& lens) {
    // Prints the mode, and adds the factor only for Zoom.
    print_name(out, lens.mode, std::array{"Off", "Auto", "Window", "Zoom"});
    if (lens.mode == Lens::Mode::Zoom) {
        out << "(" << lens.factor << ")";
    }
    return out;
}

std::ostream& operator<<(std::ostream& out, const Display& display) {
    // Scale follows "@"; the main and builtin flags appear only when set.
    return out << "Display(" << display.id << " \"" << display.name << "\" " << display.frame
               << " @" << display.scale << (display.is_main ? " main" : "")
               << (display.is_builtin ? " builtin" : "") << ")";
}

std::ostream& operator<<(std::ostream& out, const Tile& tile) {
    // The tile's number is printed after "#"; frame_alpha prints as "frame".
    return out << "Tile(" << tile.display << " #" << tile.number << " " << tile.kind << " "
               << tile.role << " dst " << tile.dst << " src " << tile.src << " opacity "
               << tile.opacity << " frame " << tile.frame_alpha << " label " << tile.label
               << ")";
}

std::ostream& operator<<(std::ostream& out, const Target& target) {
    // Prints identity, flags, kind, role and both rects; name, number, scale and shadow are left
    // out.
    return out << "Target(" << target.display << (target.ghost ? " ghost" : "")
               << (target.lifted ? " lifted" : "") << " " << target.kind << " " << target.role
               << " dst " << target.dst << " src " << target.src << ")";
}

std::ostream& operator<<(std::ostream& out, const CaptureNeed& need) {
    // Prints the pixel size as WxH and the frame rate after "@".
    return out << "CaptureNeed(" << need.display << " " << need.pixel_width << "x"
               << need.pixel_height << " @" << need.frames_per_second << ")";
}

std::ostream& operator<<(std::ostream& out, const Event& event) {
    // Holds one overload per Event alternative; std::visit will not compile if an alternative
    // lacks one.
    struct Printer {
        std::ostream& out;
        void operator()(const event::SnapshotChanged&) { out << "SnapshotChanged"; }
        void operator()(const event::CaptureNeedsChanged&) { out << "CaptureNeedsChanged"; }
        void operator()(const event::SpotlightMoved& moved) {
            // Adds ", auto" when the spotlight move was automatic.
            out << "SpotlightMoved(" << moved.display << (moved.automatic ? ", auto)" : ")");
        }
        void operator()(const event::AirChanged& changed) {
            out << "AirChanged(" << changed.air << ")";
        }
    };
    std::visit(Printer{out}, event);
    return out;
}

}  // namespace zoriva::core
