// A binding that could not be registered, or that works but also triggers
// something else.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <variant>

#include "zoriva/control/HotkeyBinding.hpp"

namespace zoriva {

namespace conflict {
// The platform refused the registration with this status.
struct Refused {
    std::int32_t status = 0;
    bool operator==(const Refused&) const = default;
};
// Neither control, option nor command, on a key that is not a function key.
struct MissingModifier {
    bool operator==(const MissingModifier&) const = default;
};
// The combination came earlier in the same list.
struct Duplicate {
    bool operator==(const Duplicate&) const = default;
};
struct SystemShortcut {
    bool operator==(const SystemShortcut&) const = default;
};
struct OtherApplication {
    bool operator==(const OtherApplication&) const = default;
};
}  // namespace conflict

struct HotkeyConflict {
    using Reason = std::variant<conflict::Refused, conflict::MissingModifier, conflict::Duplicate,
                                conflict::SystemShortcut, conflict::OtherApplication>;

    HotkeyBinding binding{};
    Reason reason{};
    bool isRegistered = false;  // the binding works despite the conflict

    bool operator==(const HotkeyConflict&) const = default;
};

// "missingModifier", "duplicate", "systemShortcut", "otherApplication" or
// "refused(-9868)".
std::string reasonName(const HotkeyConflict::Reason& reason);

std::ostream& operator<<(std::ostream& out, const HotkeyConflict& conflict);

}  // namespace zoriva
