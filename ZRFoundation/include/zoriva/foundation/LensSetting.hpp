// What the Lens does with the spotlit display: nothing, crop by itself when
// text would be unreadable, follow the front window, or a fixed magnification.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <variant>

namespace zoriva {

namespace lens {
struct Off { bool operator==(const Off&) const = default; };
struct Auto { bool operator==(const Auto&) const = default; };
struct Window { bool operator==(const Window&) const = default; };
struct Zoom {
    double factor = 1;  // magnification
    bool operator==(const Zoom&) const = default;
};
}  // namespace lens

using LensSetting = std::variant<lens::Off, lens::Auto, lens::Window, lens::Zoom>;

// In the cases' namespace, where argument-dependent lookup finds it.
namespace lens {
std::ostream& operator<<(std::ostream& out, const LensSetting& setting);
}  // namespace lens

}  // namespace zoriva

template <>
struct std::hash<zoriva::lens::Off> {
    std::size_t operator()(const zoriva::lens::Off&) const noexcept { return 0; }
};
template <>
struct std::hash<zoriva::lens::Auto> {
    std::size_t operator()(const zoriva::lens::Auto&) const noexcept { return 0; }
};
template <>
struct std::hash<zoriva::lens::Window> {
    std::size_t operator()(const zoriva::lens::Window&) const noexcept { return 0; }
};
template <>
struct std::hash<zoriva::lens::Zoom> {
    std::size_t operator()(const zoriva::lens::Zoom& zoom) const noexcept {
        return std::hash<double>{}(zoom.factor);
    }
};
