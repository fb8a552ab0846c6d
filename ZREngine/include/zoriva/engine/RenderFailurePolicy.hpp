// When a picture that could not be drawn takes the Stage off air: at once
// when the picture had to change, otherwise after `limit` failures in a row,
// keeping the last picture on the outputs until then.
#pragma once

#include <cstdint>
#include <ostream>

namespace zoriva {

struct RenderFailurePolicy {
    static constexpr std::int64_t limit = 30;

    std::int64_t consecutiveFailures = 0;

    // Counts one failed draw; true when the Stage must go off air.
    bool failed(bool mustReplace);
    void succeeded() { consecutiveFailures = 0; }

    bool operator==(const RenderFailurePolicy&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RenderFailurePolicy& policy);

}  // namespace zoriva
