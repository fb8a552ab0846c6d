// Prints an optional value, or "none" when it is absent: `out << OrNone{value}`.
#pragma once

#include <optional>
#include <ostream>

namespace zoriva {

template <typename T>
struct OrNone {
    const std::optional<T>& value;
};

template <typename T>
std::ostream& operator<<(std::ostream& out, OrNone<T> printed) {
    if (!printed.value) return out << "none";
    return out << *printed.value;
}

}  // namespace zoriva
