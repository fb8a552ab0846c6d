/*
 * Keeps one GPU texture set per surface id and uploads pixels only when the surface's seed
 * changes. views finds or creates an entry, adds a linear texture on request, then refresh uploads
 * if needed; any failure removes the entry and releases its textures. endFrame is called once per
 * frame: it trims to maxEntries, drops idle entries and then advances the frame counter that
 * lastUsed is compared against.
 */
#include "zoriva/render/SurfaceTextureCache.hpp"

#include <algorithm>
#include <vector>

#include "zoriva/foundation/ZRLog.hpp"

namespace zoriva {

SurfaceTextureCache::SurfaceTextureCache(std::unique_ptr<SurfaceTextures> textures)
    : m_textures(std::move(textures)) {}

SurfaceTextureCache::~SurfaceTextureCache() { purge(); }

// Rejects non-BGRA8 surfaces, sides outside 1..maxSide and buffers that do not cover the whole
// image; a missing buffer is logged only once per cache.
bool SurfaceTextureCache::usable(const Surface& surface, const std::optional<Surface::Pixels>& pixels) {
    if (surface.pixelFormat() != PixelFormat::bgra8) return false;
    const std::int64_t w = surface.width(), h = surface.height();
    if (w < 1 || h < 1 || w > maxSide || h > maxSide) return false;
    if (!pixels) {
        if (!m_warnedUnreadable) {
            ZRLog::logger("render")->error("Surface {} has no pixels the compositor can read.", surface.id());
            m_warnedUnreadable = true;
        }
        return false;
    }
    return pixels->holdWholeImage(w, h);
}

std::optional<SurfaceViews> SurfaceTextureCache::views(const Surface& surface, bool withLinear) {
    const auto pixels = surface.pixels();
    Entry* entry = nullptr;
    // An entry is reused only if the size is unchanged and the current pixels still cover it;
    // otherwise its textures are released before a new entry is made.
    if (const auto found = m_entries.find(surface.id()); found != m_entries.end()) {
        if (found->second.width == surface.width() && found->second.height == surface.height() && pixels &&
            pixels->holdWholeImage(found->second.width, found->second.height)) {
            entry = &found->second;
        } else {
            remove(surface.id());
        }
    }
    if (!entry) {
        if (!usable(surface, pixels)) return std::nullopt;
        const auto views = m_textures->make(surface.width(), surface.height());
        if (!views) return std::nullopt;
        ++m_texturesMade;
        entry = &(m_entries[surface.id()] = {.views = *views, .width = surface.width(), .height = surface.height()});
    }
    entry->lastUsed = m_frame;
    // Adding a linear view clears the seed, so refresh uploads into the new texture even when the
    // pixels did not change.
    if (withLinear && entry->views.linear == 0) {
        entry->views.linear = m_textures->makeLinear(entry->width, entry->height);
        if (entry->views.linear == 0) {
            remove(surface.id());
            return std::nullopt;
        }
        ++m_texturesMade;
        entry->seed.reset();
    }
    // pixels holds a value here, because both the reuse branch and usable require it.
    return refresh(*entry, surface, *pixels);
}

std::optional<SurfaceViews> SurfaceTextureCache::refresh(Entry& entry, const Surface& surface,
                                                         const Surface::Pixels& pixels) {
    // Read the seed before the pixels: a write racing the upload leaves the
    // old seed behind, so the next frame uploads again.
    const std::uint64_t seed = surface.seed();
    if (entry.seed == seed) return entry.views;
    if (!m_textures->upload(entry.views, pixels, entry.width, entry.height)) {
        remove(surface.id());
        return std::nullopt;
    }
    ++m_uploads;
    entry.seed = seed;
    return entry.views;
}

void SurfaceTextureCache::endFrame(bool usedSurfaces) {
    if (!usedSurfaces) {
        purge();
    } else {
        // Called only when the table exceeds maxEntries, so keepNewest always has at least count
        // uses to index.
        if (m_entries.size() > maxEntries) keepNewest(maxEntries);
        std::erase_if(m_entries, [&](const auto& item) {
            // Example: with maxIdleFrames 3, an entry last used in frame 10 is released at the end
            // of frame 14, as 14 - 10 > 3.
            const bool stale = m_frame - item.second.lastUsed > maxIdleFrames;
            if (stale) m_textures->release(item.second.views);
            return stale;
        });
    }
    ++m_frame;
}

void SurfaceTextureCache::keepNewest(std::size_t count) {
    std::vector<std::uint64_t> uses;
    for (const auto& [id, entry] : m_entries) uses.push_back(entry.lastUsed);
    std::sort(uses.begin(), uses.end(), std::greater<>());
    // threshold is the lastUsed of the count-th newest entry; newer entries are all kept, and
    // atThreshold is how many ties at that frame still fit.
    const std::uint64_t threshold = uses[count - 1];
    // Among entries used in the same frame as the threshold, keep ones in
    // table order until `count` are kept.
    std::size_t atThreshold = static_cast<std::size_t>(
        std::count_if(uses.begin(), uses.begin() + static_cast<std::ptrdiff_t>(count),
                      [&](std::uint64_t use) { return use == threshold; }));
    std::erase_if(m_entries, [&](const auto& item) {
        const std::uint64_t used = item.second.lastUsed;
        bool keep = used > threshold;
        if (used == threshold && atThreshold > 0) {
            keep = true;
            --atThreshold;
        }
        if (!keep) m_textures->release(item.second.views);
        return !keep;
    });
}

void SurfaceTextureCache::remove(Surface::ID id) {
    const auto found = m_entries.find(id);
    if (found == m_entries.end()) return;
    m_textures->release(found->second.views);
    m_entries.erase(found);
}

void SurfaceTextureCache::purge() {
    for (const auto& [id, entry] : m_entries) m_textures->release(entry.views);
    m_entries.clear();
}

std::int64_t SurfaceTextureCache::bytes() const {
    std::int64_t total = 0;
    // Four bytes per texel for the encoded texture, doubled when a linear texture sits alongside
    // it.
    for (const auto& [id, entry] : m_entries) total += entry.width * entry.height * 4 * (entry.views.linear ? 2 : 1);
    return total;
}

}  // namespace zoriva
