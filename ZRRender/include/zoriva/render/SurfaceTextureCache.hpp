// The textures of each captured surface the compositor draws, keyed by the
// surface's id: made on first use (the linear one on the first use that
// filters in linear light, kept from then on), filled again only when the surface's
// seed moved (so a surface is uploaded once however many tiles show it, and
// not at all while it is unchanged), and forgotten when unused for more than
// 90 frames, when more than 48 are held, when a frame uses no surface, or
// when the id comes back with another size. Used only under its compositor's
// lock.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include "zoriva/foundation/Surface.hpp"
#include "zoriva/render/SurfaceTextures.hpp"
#include "zoriva/render/SurfaceViews.hpp"

namespace zoriva {

class SurfaceTextureCache {
public:
    static constexpr std::size_t maxEntries = 48;
    static constexpr std::uint64_t maxIdleFrames = 90;
    static constexpr std::int64_t maxSide = 16384;

    explicit SurfaceTextureCache(std::unique_ptr<SurfaceTextures> textures);
    ~SurfaceTextureCache();
    SurfaceTextureCache(const SurfaceTextureCache&) = delete;
    SurfaceTextureCache& operator=(const SurfaceTextureCache&) = delete;

    // The views of `surface` with its current pixels, `linear` among them
    // when `withLinear`; none when it cannot be used (not BGRA, no pixels the
    // CPU can read, a size outside 1...16384, fewer bytes than its size needs,
    // or textures refused).
    std::optional<SurfaceViews> views(const Surface& surface, bool withLinear);
    // Called once at the end of building each frame.
    void endFrame(bool usedSurfaces);
    void purge();

    std::size_t size() const { return m_entries.size(); }
    std::int64_t texturesMade() const { return m_texturesMade; }
    std::int64_t uploads() const { return m_uploads; }
    // Bytes of texture storage the entries hold.
    std::int64_t bytes() const;

private:
    struct Entry {
        SurfaceViews views{};
        std::int64_t width = 0;
        std::int64_t height = 0;
        std::optional<std::uint64_t> seed{};  // of the pixels uploaded; none before the first upload
        std::uint64_t lastUsed = 0;
    };

    std::optional<SurfaceViews> refresh(Entry& entry, const Surface& surface, const Surface::Pixels& pixels);
    bool usable(const Surface& surface, const std::optional<Surface::Pixels>& pixels);
    void remove(Surface::ID id);
    void keepNewest(std::size_t count);

    std::unique_ptr<SurfaceTextures> m_textures;
    std::unordered_map<Surface::ID, Entry> m_entries{};
    std::uint64_t m_frame = 0;
    bool m_warnedUnreadable = false;
    std::int64_t m_texturesMade = 0;
    std::int64_t m_uploads = 0;
};

}  // namespace zoriva
