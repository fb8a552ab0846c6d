// Displays for the activity tests: two physical displays side by side with a
// gap, and the application's virtual display parked off to the right.
#pragma once

#include <vector>

#include "zoriva/foundation/DisplayDescriptor.hpp"

namespace zoriva::testing {

inline DisplayDescriptor display(const char* id, Rect frame, bool isMain = false, bool isVirtual = false) {
    DisplayDescriptor made;
    made.id = DisplayID(id);
    made.frame = frame;
    made.isMain = isMain;
    made.isVirtual = isVirtual;
    return made;
}

inline const DisplayDescriptor left = display("left", {0, 0, 1920, 1080}, true);
inline const DisplayDescriptor right = display("right", {2000, 0, 1280, 1024});
inline const DisplayDescriptor stage = display("stage", {4000, 0, 1920, 1080}, false, true);

inline std::vector<DisplayDescriptor> desk() { return {left, right, stage}; }

}  // namespace zoriva::testing
