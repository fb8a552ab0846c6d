// Small desks for Stage and Core tests.
#pragma once

#include <string>
#include <vector>

#include "zoriva/core/api.hpp"

namespace zoriva::core::testing {

inline Display display(std::string id, double x, double y = 0, double w = 1920, double h = 1080) {
    return Display{id, "Display " + id, {x, y, w, h}, 2.0, false, false};
}

inline Topology desk(std::vector<Display> displays) {
    return Topology{std::move(displays)};
}

// Displays A, B, C side by side, A main at the origin.
inline Topology three_wide() {
    Display a = display("A", 0);
    a.is_main = true;
    return desk({a, display("B", 1920), display("C", 3840)});
}

}  // namespace zoriva::core::testing
