// What the audience sees instead of the tiles; `None` draws the tiles.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <variant>

namespace zoriva {

namespace slate {
// The ready slate, optionally showing the Stage code.
struct Ready {
    std::optional<std::string> code{};
    bool operator==(const Ready&) const = default;
};
struct None { bool operator==(const None&) const = default; };
struct Paused { bool operator==(const Paused&) const = default; };
struct Panic { bool operator==(const Panic&) const = default; };
}  // namespace slate

using RenderSlate = std::variant<slate::Ready, slate::None, slate::Paused, slate::Panic>;

namespace slate {
std::ostream& operator<<(std::ostream& out, const RenderSlate& slate);
}  // namespace slate

}  // namespace zoriva
