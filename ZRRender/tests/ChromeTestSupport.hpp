// A readable summary of the chrome's draws for table-driven tests: what each
// draw is, where, at what strength, and for text which string.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "zoriva/foundation/Rect.hpp"
#include "zoriva/render/Draw.hpp"

namespace zoriva::testing {

struct Seen {
    std::string kind;  // "shape", "shadow" or the string of a text draw
    Rect rect{};       // `shape` for shapes and shadows, `quad` for text
    float opacity = 0;

    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& seen);

std::vector<Seen> seen(const std::vector<Draw>& draws);

}  // namespace zoriva::testing
