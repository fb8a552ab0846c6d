// What the windowing layer says about one screen: its name and how many
// frames per second it shows at most.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace zoriva {

struct ScreenFact {
    std::string name{};
    std::int64_t maxFPS = 0;

    bool operator==(const ScreenFact&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ScreenFact& fact);

}  // namespace zoriva
