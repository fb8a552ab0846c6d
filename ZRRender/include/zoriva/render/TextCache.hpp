// Rasterised strings, kept per (string, style) on the GPU and reused across
// frames. Used only under its compositor's lock.
//
// A "character" here is one Unicode code point of the UTF-8 text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>

#include "zoriva/render/TextMask.hpp"
#include "zoriva/render/TextRasterizer.hpp"
#include "zoriva/render/TextStyle.hpp"
#include "zoriva/render/TextTexture.hpp"

namespace zoriva {

class TextCache {
public:
    // Puts a mask on the GPU; null when it could not, which leaves the string
    // without an entry.
    using Upload = std::function<std::shared_ptr<const TextTexture>(const TextMask&)>;

    // One rasterised string; lengths in pixels.
    struct Entry {
        std::shared_ptr<const TextTexture> texture{};
        std::int64_t width = 0;   // mask size
        std::int64_t height = 0;
        double originX = 0;   // where the pen starts inside the mask
        double baseline = 0;  // from the mask's top
        double advance = 0;   // typographic width of the string
        double capHeight = 0;
        double xHeight = 0;
        double ascent = 0;
        double descent = 0;

        bool operator==(const Entry&) const = default;
    };

    // Strings longer than this are cut and end in an ellipsis.
    static constexpr std::size_t maxCharacters = 48;
    // A new mask made while this many are cached first drops the least
    // recently used quarter.
    static constexpr std::size_t maxSlots = 256;
    // Measured advances kept before the table is emptied.
    static constexpr std::size_t maxAdvances = 1023;

    TextCache(std::unique_ptr<TextRasterizer> rasterizer, Upload upload);

    // The entry for `text`, or none for an empty string or when it cannot be
    // rasterised or uploaded.
    std::optional<Entry> entry(std::string_view text, const TextStyle& style);
    // The same, shortened with an ellipsis to fit `maxWidth` pixels; none when
    // fewer than `minimumCharacters` would remain.
    std::optional<Entry> entry(std::string_view text, const TextStyle& style, double maxWidth,
                               std::int64_t minimumCharacters);
    // The typographic width of `text` without rasterising it; 0 when it cannot
    // be laid out.
    double advance(std::string_view text, const TextStyle& style);

    // Empties the masks, the fonts and the advances.
    void purge();

    std::int64_t rasterisations() const { return m_rasterisations; }
    std::size_t slotCount() const { return m_slots.size(); }
    std::size_t advanceCount() const { return m_advances.size(); }

private:
    struct Key {
        std::string string;
        TextStyle style;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept;
    };
    struct Slot {
        Entry entry;
        std::uint64_t lastUsed = 0;
    };

    std::optional<Entry> lookup(std::string text, const TextStyle& style);
    std::optional<Entry> make(const std::string& text, const TextStyle& style);
    void thin();

    std::unique_ptr<TextRasterizer> m_rasterizer;
    Upload m_upload;
    std::unordered_map<Key, Slot, KeyHash> m_slots;
    std::unordered_map<Key, double, KeyHash> m_advances;
    std::uint64_t m_clock = 0;
    std::int64_t m_rasterisations = 0;
};

std::ostream& operator<<(std::ostream& out, const TextCache::Entry& entry);

}  // namespace zoriva
