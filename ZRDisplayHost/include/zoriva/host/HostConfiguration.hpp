// The host's reading of its configuration text, before any display is made.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>

#include "zoriva/host/HostArrangement.hpp"
#include "zoriva/host/VirtualDisplayPlatform.hpp"

namespace zoriva::host {

// Answer whether a virtual display can be made, then exit.
struct ProbeRequest {
    bool operator==(const ProbeRequest&) const = default;
};

// A reason to end with `code`; `message` is free text.
struct HostFailure {
    int code = 0;
    std::string message{};

    bool operator==(const HostFailure&) const = default;
};

struct HostSettings {
    VirtualDisplayRequest display{};
    std::optional<HostArrangement> arrangement{};
    // The process id of the application the host serves, which must be its parent.
    std::int32_t parent = 0;

    bool operator==(const HostSettings&) const = default;
};

using HostConfiguration = std::variant<ProbeRequest, HostFailure, HostSettings>;

// Reads the JSON text. Not an object, or a "mode" other than "probe" and
// "host", fails with code 2. Numbers are read only from JSON numbers (anything
// else, or a number outside the field's range, reads as 0) and truncated
// towards zero; a missing or non-text "name" reads as "Zoriva".
HostConfiguration readHostConfiguration(std::string_view text);

// The code-4 size message when the display cannot be asked for, else none.
std::optional<std::string> settingsFailure(const VirtualDisplayRequest& request);

std::ostream& operator<<(std::ostream& out, const HostConfiguration& configuration);

}  // namespace zoriva::host
