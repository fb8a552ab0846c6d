/*
 * Orders displays by where they sit on the desk, drops virtual ones for sharing, and prints a
 * display's fields on one line.
 */
#include "zoriva/foundation/DisplayDescriptor.hpp"

#include <algorithm>
#include <tuple>

namespace zoriva {

std::vector<DisplayDescriptor> deskOrdered(std::vector<DisplayDescriptor> displays) {
    std::stable_sort(displays.begin(), displays.end(),
                     [](const DisplayDescriptor& left, const DisplayDescriptor& right) {
                         // Left to right, then top to bottom, with the raw id breaking ties;
                         // frames at x 0 and x 1920 sort the 0 first whatever their y.
                         return std::tuple(left.frame.minX(), left.frame.minY(), left.id.raw) <
                                std::tuple(right.frame.minX(), right.frame.minY(), right.id.raw);
                     });
    return displays;
}

std::vector<DisplayDescriptor> shareable(std::vector<DisplayDescriptor> displays) {
    // Virtual displays are removed before ordering.
    std::erase_if(displays, [](const DisplayDescriptor& display) { return display.isVirtual; });
    return deskOrdered(std::move(displays));
}

std::ostream& operator<<(std::ostream& out, const DisplayDescriptor& display) {
    // The name is quoted, and each flag is appended only when true.
    return out << "DisplayDescriptor(" << display.id << " #" << display.cgDisplayID << " \""
               << display.name << "\" " << display.frame << " " << display.pixelSize << " @"
               << display.scale << "x " << display.refreshHz << " Hz"
               << (display.isBuiltin ? " builtin" : "") << (display.isMain ? " main" : "")
               << (display.isVirtual ? " virtual" : "") << ")";
}

}  // namespace zoriva
