// What the platform attached to one sample. The backend reads it from its own
// sample type; both fields are absent when the sample carries no attachments.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>

namespace zoriva {

struct FrameInfo {
    // The statuses the receiver tells apart; any other value is unusable.
    static constexpr std::int64_t complete = 0;
    static constexpr std::int64_t idle = 1;   // nothing changed on screen
    static constexpr std::int64_t blank = 2;

    std::optional<std::int64_t> status{};
    std::optional<std::uint64_t> displayTime{};  // in host ticks

    bool operator==(const FrameInfo&) const = default;
};

std::ostream& operator<<(std::ostream& out, const FrameInfo& info);

}  // namespace zoriva
