/*
 * Turns strings into uploaded text textures with their metrics, cached by string and style, and
 * measures advances through a separate bounded table. entry clips long text to maxCharacters; the
 * width-limited form binary-searches character counts for the longest prefix that fits with an
 * ellipsis. lookup returns cached entries or rasterises and uploads new ones, thinning the least
 * recently used quarter when full.
 */
#include "zoriva/render/TextCache.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "Utf8Text.hpp"

namespace zoriva {

namespace {

constexpr std::string_view ellipsis = "\u2026";

// Long strings keep their first characters, trimmed, and end in an ellipsis.
std::string clipped(std::string_view text) {
    // Example: with maxCharacters 5, "abcdefg" keeps "abcd" plus the ellipsis, five characters in
    // all.
    if (utf8::characterCount(text) <= TextCache::maxCharacters) return std::string(text);
    const auto kept = utf8::trimmed(utf8::prefix(text, TextCache::maxCharacters - 1));
    return std::string(kept) + std::string(ellipsis);
}

std::string shortened(std::string_view text, std::size_t characters) {
    return std::string(utf8::trimmed(utf8::prefix(text, characters))) + std::string(ellipsis);
}

}  // namespace

std::size_t TextCache::KeyHash::operator()(const Key& key) const noexcept {
    std::size_t seed = std::hash<std::string>{}(key.string);
    hashCombine(seed, key.style);
    return seed;
}

TextCache::TextCache(std::unique_ptr<TextRasterizer> rasterizer, Upload upload)
    : m_rasterizer(std::move(rasterizer)), m_upload(std::move(upload)) {}

std::optional<TextCache::Entry> TextCache::entry(std::string_view text, const TextStyle& style) {
    return lookup(clipped(text), style);
}

std::optional<TextCache::Entry> TextCache::entry(std::string_view text, const TextStyle& style,
                                                 double maxWidth,
                                                 std::int64_t minimumCharacters) {
    const std::string whole = clipped(text);
    // The negated comparison also rejects a NaN width.
    if (whole.empty() || !(maxWidth > 0)) return std::nullopt;
    if (advance(whole, style) <= maxWidth) return lookup(whole, style);

    // The longest prefix that still fits with its ellipsis; the whole string does not.
    std::size_t fits = 0;
    std::size_t low = 1;
    // whole has at least one character here; with exactly one, high is 0, the loop is skipped and
    // fits stays 0.
    std::size_t high = utf8::characterCount(whole) - 1;
    while (low <= high) {
        const std::size_t middle = low + (high - low) / 2;
        // Relies on longer prefixes never measuring narrower, so the range can be halved each
        // step.
        if (advance(shortened(whole, middle), style) <= maxWidth) {
            fits = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    const auto kept = utf8::trimmed(utf8::prefix(whole, fits));
    const auto keptCount = static_cast<std::int64_t>(utf8::characterCount(kept));
    // Fails when only blanks fit or fewer than minimumCharacters remain after trimming; a minimum
    // of zero or less accepts any non-empty prefix.
    if (kept.empty() || keptCount < minimumCharacters) return std::nullopt;
    return lookup(shortened(whole, fits), style);
}

double TextCache::advance(std::string_view text, const TextStyle& style) {
    Key key{std::string(text), style};
    // Both measured advances and rasterised entries are checked before asking the rasterizer; a
    // failed measurement returns 0 and is not stored.
    if (const auto known = m_advances.find(key); known != m_advances.end()) return known->second;
    if (const auto slot = m_slots.find(key); slot != m_slots.end()) return slot->second.entry.advance;
    const auto measured = m_rasterizer->advance(text, style);
    if (!measured) return 0;
    // Cleared wholesale rather than evicted, so the table grows just past maxAdvances and then
    // starts over.
    if (m_advances.size() > maxAdvances) m_advances.clear();
    m_advances.emplace(std::move(key), *measured);
    return *measured;
}

void TextCache::purge() {
    m_slots.clear();
    m_advances.clear();
    m_rasterizer->purge();
}

std::optional<TextCache::Entry> TextCache::lookup(std::string text, const TextStyle& style) {
    if (text.empty()) return std::nullopt;
    // The clock ticks on every non-empty lookup, so each slot's lastUsed stamp is distinct.
    ++m_clock;
    Key key{std::move(text), style};
    if (const auto slot = m_slots.find(key); slot != m_slots.end()) {
        slot->second.lastUsed = m_clock;
        return slot->second.entry;
    }
    auto made = make(key.string, style);
    if (!made) return std::nullopt;
    // Thinning happens only when a new entry is about to be added, never on hits.
    if (m_slots.size() >= maxSlots) thin();
    m_slots.emplace(std::move(key), Slot{*made, m_clock});
    return made;
}

std::optional<TextCache::Entry> TextCache::make(const std::string& text, const TextStyle& style) {
    const auto raster = m_rasterizer->rasterise(text, style);
    if (!raster) return std::nullopt;
    auto texture = m_upload(raster->mask);
    if (!texture) return std::nullopt;
    ++m_rasterisations;
    const TextMetrics& metrics = raster->metrics;
    return Entry{std::move(texture),  raster->mask.width, raster->mask.height,
                 raster->originX,     raster->baseline,   metrics.advance,
                 metrics.capHeight,   metrics.xHeight,    metrics.ascent,
                 metrics.descent};
}

// Keeps only the slots used after the one at a quarter of the way up the
// use order, so about the least recently used quarter goes.
void TextCache::thin() {
    std::vector<std::uint64_t> uses;
    uses.reserve(m_slots.size());
    for (const auto& [key, slot] : m_slots) uses.push_back(slot.lastUsed);
    std::sort(uses.begin(), uses.end());
    // Example: with 8 slots the threshold is the third-oldest stamp (index 2), so the three oldest
    // slots go.
    const std::uint64_t threshold = uses[uses.size() / 4];
    std::erase_if(m_slots, [threshold](const auto& item) { return item.second.lastUsed <= threshold; });
}

std::ostream& operator<<(std::ostream& out, const TextCache::Entry& entry) {
    return out << "Entry(" << entry.width << " x " << entry.height << ", origin " << entry.originX
               << ", baseline " << entry.baseline << ", advance " << entry.advance << ", cap "
               << entry.capHeight << ", x " << entry.xHeight << ", ascent " << entry.ascent
               << ", descent " << entry.descent << ")";
}

}  // namespace zoriva
