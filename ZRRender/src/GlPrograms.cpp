/*
 * Builds and owns the compositor's GL programs. Each program is loaded from a cached binary when
 * one decodes under the current key and links; otherwise it is compiled from ShaderSource and its
 * binary is written back. The constructor builds the shape, shadow and text programs and three
 * unity tile variants up front. operator() then serves tile, prescale and surround variants on
 * demand, from a stored build, from a built variant that cheapestCovering picks, or from a fresh
 * build. release deletes them all.
 */
#include "zoriva/render/GlPrograms.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "GlFunctions.hpp"
#include "zoriva/foundation/ZRLog.hpp"
#include "zoriva/render/Compositor.hpp"
#include "zoriva/render/GlProgram.hpp"
#include "zoriva/render/ProgramBinaryFile.hpp"
#include "zoriva/render/ShaderSource.hpp"

namespace zoriva {

namespace {

constexpr std::array<std::string_view, 6> labels{"tile", "shape", "shadow", "text", "scale", "surround"};

bool linked(GLuint program) {
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    return ok == GL_TRUE;
}

std::optional<std::vector<std::uint8_t>> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Written beside the final name and renamed over it, so a reader never sees half a file.
void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::error_code error;
    // Errors from creating the directory are ignored here; a missing directory makes the write of
    // the partial file fail instead.
    std::filesystem::create_directories(path.parent_path(), error);
    const std::filesystem::path partial = path.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            std::filesystem::remove(partial, error);
            return;
        }
    }
    std::filesystem::rename(partial, path, error);
    // When the rename fails, the partial file is removed and any older file at the final name is
    // left as it was.
    if (error) std::filesystem::remove(partial, error);
}

// Ties a cached binary to the renderer string, the GL version and the shader text, so a change in
// any of them gives a different key.
std::string fileKey(const GlContext& context) {
    return ProgramBinaryFile::key(context.capabilities().renderer, context.capabilities().version,
                                  ShaderSource::text());
}

bool isVariant(GlPrograms::Program program) {
    return program == GlPrograms::tile || program == GlPrograms::prescale || program == GlPrograms::surround;
}

std::string fileName(GlPrograms::Program program, const ProgramVariant& variant) {
    const std::string entry(ShaderSource::fragmentEntries[program]);
    // Only variant programs carry the variant name: entry E with variant V gives E_V.bin, and the
    // other programs are just E.bin.
    return isVariant(program) ? entry + "_" + variant.name() + ".bin" : entry + ".bin";
}

}  // namespace

// Without program binary support there is no cache directory, so build never reads or writes
// files.
GlPrograms::GlPrograms(const GlContext& context, std::optional<std::filesystem::path> cacheDirectory)
    : m_cacheDirectory(context.capabilities().programBinary ? std::move(cacheDirectory) : std::nullopt),
      m_cacheKey(fileKey(context)) {
    try {
        for (const Program program : {shape, shadow, text}) m_programs[program] = build(program, {});
        for (const ProgramVariant unity : {ProgramVariant{.unity = true}, ProgramVariant{.unity = true, .interior = true},
                                           ProgramVariant{.unity = true, .interior = true, .copy = true}}) {
            const std::uint32_t built = build(tile, unity);
            m_variants[fileName(tile, unity)] = built;
            m_built.push_back({tile, unity, built});
        }
    } catch (...) {
        release();
        throw;
    }
}

GlPrograms::~GlPrograms() { release(); }

void GlPrograms::release() {
    for (GLuint& program : m_programs) {
        if (program) glDeleteProgram(program);
        program = 0;
    }
    // Programs in m_built are the same names as those in m_variants, so deleting through
    // m_variants alone frees each one once.
    for (auto& [name, program] : m_variants) {
        if (program) glDeleteProgram(program);
    }
    m_variants.clear();
    m_built.clear();
}

std::uint32_t GlPrograms::operator()(Program program, const ProgramVariant& variant) {
    // Non-variant programs are not looked up here and give 0.
    if (!isVariant(program)) return 0;
    const std::string name = fileName(program, variant);
    // A name that is already mapped is returned even when it holds 0 from a failed build, so a
    // failing variant is only built once.
    if (const auto found = m_variants.find(name); found != m_variants.end()) return found->second;
    if (const std::uint32_t standIn = covering(program, variant)) return standIn;
    GLuint built = 0;
    try {
        built = build(program, variant);
    } catch (const Compositor::CreationError& error) {
        ZRLog::logger("render")->error("{} ({})", error.what(), variant.name());
    }
    // Storing 0 on failure keeps later calls from retrying. Only successful builds join m_built
    // and so can cover later requests.
    m_variants[name] = built;
    if (built) m_built.push_back({program, variant, built});
    return built;
}

std::uint32_t GlPrograms::covering(Program program, const ProgramVariant& variant) const {
    std::vector<ProgramVariant> candidates;
    for (const Built& built : m_built) {
        if (built.program == program) candidates.push_back(built.variant);
    }
    // cheapestCovering chooses among the already built variants of the same program; when there
    // are none it yields nothing and this returns 0.
    const auto cheapest = cheapestCovering(variant, candidates);
    if (!cheapest) return 0;
    for (const Built& built : m_built) {
        if (built.program == program && built.variant == *cheapest) return built.name;
    }
    return 0;
}

std::uint32_t GlPrograms::build(Program index, const ProgramVariant& variant) {
    const std::string_view entry = ShaderSource::fragmentEntries[index];
    const auto path = m_cacheDirectory ? std::optional(*m_cacheDirectory / fileName(index, variant)) : std::nullopt;
    if (path) {
        // Any miss falls through to compiling from source: no file, a file that does not decode
        // under m_cacheKey, or a binary the driver will not link.
        if (const auto bytes = readFile(*path)) {
            if (const auto file = ProgramBinaryFile::decode(*bytes, m_cacheKey)) {
                const GLuint program = glCreateProgram();
                glProgramBinary(program, file->format, file->binary.data(), GLsizei(file->binary.size()));
                if (linked(program)) {
                    ++m_origins.loadedFromCache;
                    return program;
                }
                glDeleteProgram(program);
            }
        }
    }

    const std::string name = isVariant(index) ? std::string(labels[index]) + " " + variant.name()
                                              : std::string(labels[index]);
    const CompiledProgram built = compileProgram(name, ShaderSource::stageSource(ShaderSource::vertexEntry, variant),
                                                 ShaderSource::stageSource(entry, variant), path.has_value());
    // A compile failure and a link failure throw CreationError with different messages. operator()
    // catches it, while the constructor lets it through after release.
    if (!built.valid() && built.failedStep == CompiledProgram::Step::compile) {
        throw Compositor::CreationError("The compositor's shaders failed to compile: " + built.log);
    }
    if (!built.valid()) {
        throw Compositor::CreationError("A render pipeline could not be created: " + std::string(labels[index]) +
                                        ": " + built.log);
    }
    const GLuint program = built.program;
    ++m_origins.compiled;
    if (path) {
        GLint length = 0;
        glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
        // A negative length is clamped to an empty buffer, and nothing is written unless the
        // length is positive.
        ProgramBinaryFile file{.binary = std::vector<std::uint8_t>(static_cast<std::size_t>(std::max(length, 0)))};
        GLenum format = 0;
        glGetProgramBinary(program, length, nullptr, &format, file.binary.data());
        file.format = format;
        if (length > 0) writeFile(*path, file.encode(m_cacheKey));
    }
    return program;
}

std::optional<std::filesystem::path> GlPrograms::defaultCacheDirectory() {
    // Only absolute paths count. XDG_CACHE_HOME is tried first, giving its zoriva subdirectory,
    // then HOME's .cache/zoriva; an empty or relative value is skipped.
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && *cache == '/') {
        return std::filesystem::path(cache) / "zoriva";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
        return std::filesystem::path(home) / ".cache" / "zoriva";
    }
    return std::nullopt;
}

}  // namespace zoriva
