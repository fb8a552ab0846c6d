// The state of one output as the interface shows it; `kind` is its identity.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "zoriva/foundation/SinkKind.hpp"

namespace zoriva {

struct RouteStatus {
    SinkKind kind = SinkKind::stageWindow;
    bool isAvailable = false;
    bool isRunning = false;
    std::optional<std::string> detail{};  // a short explanation for the presenter
    // Running, but viewers see no picture from it yet.
    bool isStarting = false;

    bool operator==(const RouteStatus&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RouteStatus& route);

}  // namespace zoriva
