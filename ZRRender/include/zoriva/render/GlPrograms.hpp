// The compositor's six programs, each the shared quad vertex shader with one
// fragment entry point, compiled from the source held in the program. Linked
// binaries are kept under the cache directory (by default
// $XDG_CACHE_HOME/zoriva/) keyed by the driver's renderer and version and the
// source, and loaded from there when the driver offers program binaries; a
// file that does not load is ignored and written again. Context current.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "zoriva/render/GlContext.hpp"

namespace zoriva {

class GlPrograms {
public:
    // `unityTile` is the tile program without the area filter, for tiles drawn 1:1.
    enum Program : std::uint8_t { tile, shape, shadow, text, prescale, surround, unityTile };

    // How each program came to be, for tests and diagnostics.
    struct Origins {
        std::int64_t compiled = 0;
        std::int64_t loadedFromCache = 0;
    };

    // Throws Compositor::CreationError naming the program and the compiler's
    // or linker's text.
    GlPrograms(const GlContext& context, std::optional<std::filesystem::path> cacheDirectory);
    ~GlPrograms();
    GlPrograms(const GlPrograms&) = delete;
    GlPrograms& operator=(const GlPrograms&) = delete;

    std::uint32_t operator[](Program program) const { return m_programs[program]; }
    Origins origins() const { return m_origins; }

    // $XDG_CACHE_HOME/zoriva, else ~/.cache/zoriva; none without either.
    static std::optional<std::filesystem::path> defaultCacheDirectory();

private:
    std::uint32_t build(std::size_t index, const GlContext& context);
    void release();

    std::optional<std::filesystem::path> m_cacheDirectory;
    std::array<std::uint32_t, 7> m_programs{};
    Origins m_origins{};
};

}  // namespace zoriva
