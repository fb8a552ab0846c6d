// Prints an optional value, or "none" when it is absent: `out << OrNone{value}`.
#pragma once

#include <optional>
#include <ostream>

namespace zoriva {

template <typename T>
struct OrNone {
    const std::optional<T>& value;
};

// Spelled out for compilers without aggregate deduction (clang 14).
template <typename T>
OrNone(const std::optional<T>&) -> OrNone<T>;

template <typename T>
std::ostream& operator<<(std::ostream& out, OrNone<T> printed) {
    if (!printed.value) return out << "none";
    return out << *printed.value;
}

}  // namespace zoriva
