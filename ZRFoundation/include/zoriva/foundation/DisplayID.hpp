// The stable identity of a physical display, made by the topology service and
// used unchanged as the core's display id.
#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <utility>

namespace zoriva {

struct DisplayID {
    std::string raw;

    DisplayID() = default;
    explicit DisplayID(std::string text) : raw(std::move(text)) {}
    DisplayID(const char* text) : raw(text) {}  // implicit, so a literal reads as an identity

    // Ordered by the identity text.
    auto operator<=>(const DisplayID&) const = default;
};

std::ostream& operator<<(std::ostream& out, const DisplayID& id);

}  // namespace zoriva

template <>
struct std::hash<zoriva::DisplayID> {
    std::size_t operator()(const zoriva::DisplayID& id) const noexcept {
        return std::hash<std::string>{}(id.raw);
    }
};
