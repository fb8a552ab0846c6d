// The compositor's six programs, each the shared quad vertex shader with one
// fragment entry point, compiled from the source held in the program. The
// tile, scale and surround programs come in variants (see ProgramVariant),
// each built the first time a frame needs it and kept, unless a variant
// already built covers it (draws the same picture with more tap pairs): a
// frame then draws at once with that one instead of waiting for a compile. Linked
// binaries are kept under the cache directory (by default
// $XDG_CACHE_HOME/zoriva/) keyed by the driver's renderer and version and the
// source, and loaded from there when the driver offers program binaries; a
// file that does not load is ignored and written again. Context current.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "zoriva/render/GlContext.hpp"
#include "zoriva/render/ProgramVariant.hpp"

namespace zoriva {

class GlPrograms {
public:
    enum Program : std::uint8_t { tile, shape, shadow, text, prescale, surround };

    // How each program came to be, for tests and diagnostics.
    struct Origins {
        std::int64_t compiled = 0;
        std::int64_t loadedFromCache = 0;
    };

    // Builds the shape, shadow and text programs and the unity tile variants.
    // Throws Compositor::CreationError naming the program and the compiler's
    // or linker's text.
    GlPrograms(const GlContext& context, std::optional<std::filesystem::path> cacheDirectory);
    ~GlPrograms();
    GlPrograms(const GlPrograms&) = delete;
    GlPrograms& operator=(const GlPrograms&) = delete;

    // The shape, shadow or text program.
    std::uint32_t operator[](Program program) const { return m_programs[program]; }
    // `variant` of the tile, prescale or surround program, or the cheapest
    // built one that covers it, else built now; 0 when it does not build
    // (logged once), and for other programs.
    std::uint32_t operator()(Program program, const ProgramVariant& variant);
    Origins origins() const { return m_origins; }

    // $XDG_CACHE_HOME/zoriva, else ~/.cache/zoriva; none without either.
    static std::optional<std::filesystem::path> defaultCacheDirectory();

private:
    struct Built {
        Program program;
        ProgramVariant variant;
        std::uint32_t name;
    };

    std::uint32_t build(Program program, const ProgramVariant& variant);
    std::uint32_t covering(Program program, const ProgramVariant& variant) const;
    void release();

    std::optional<std::filesystem::path> m_cacheDirectory;
    std::string m_cacheKey;
    std::array<std::uint32_t, 6> m_programs{};
    std::map<std::string, std::uint32_t> m_variants;  // by file name; 0 for one that did not build
    std::vector<Built> m_built;                       // every variant that did build
    Origins m_origins{};
};

}  // namespace zoriva
