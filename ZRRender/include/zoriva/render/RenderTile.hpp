// One tile of the Stage picture.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <variant>

#include "zoriva/foundation/RGBA.hpp"
#include "zoriva/foundation/Rect.hpp"
#include "zoriva/foundation/Surface.hpp"
#include "zoriva/render/RenderLabel.hpp"

namespace zoriva {

// What fills a tile.
namespace tileSource {
// A captured display frame; equal when it is the same surface.
struct Surface {
    std::shared_ptr<zoriva::Surface> surface{};
    bool operator==(const Surface&) const = default;
};
// A substitute panel showing `word`, for a display whose frame is not available.
struct Placeholder {
    std::string word{};
    bool operator==(const Placeholder&) const = default;
};
// A display the presenter blanked.
struct Blank { bool operator==(const Blank&) const = default; };
// A faint outline where a tile is leaving or arriving.
struct Ghost { bool operator==(const Ghost&) const = default; };
}  // namespace tileSource

struct RenderTile {
    using Source = std::variant<tileSource::Surface, tileSource::Placeholder, tileSource::Blank,
                                tileSource::Ghost>;

    Source source{};
    Rect srcRect{};  // crop of the source, normalised 0...1, origin top-left
    Rect dstRect{};  // canvas pixels, origin top-left, y down; may be fractional
    float opacity = 1;  // 0...1; at or below 0.002 the tile is skipped
    float cornerRadius = 0;  // canvas pixels
    std::optional<RGBA> frameColor{};  // identity frame on the outer edge; `a` is its strength
    std::optional<RenderLabel> label{};
    float shadowAlpha = 0;

    bool operator==(const RenderTile&) const = default;
};

namespace tileSource {
std::ostream& operator<<(std::ostream& out, const RenderTile::Source& source);
}  // namespace tileSource

std::ostream& operator<<(std::ostream& out, const RenderTile& tile);

}  // namespace zoriva
