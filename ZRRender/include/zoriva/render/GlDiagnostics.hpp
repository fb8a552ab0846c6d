// What `zoriva --diagnose` reports about OpenGL: the renderer, version and
// capabilities of a context made as the compositor would make it, or why none
// could be made.
#pragma once

#include <optional>
#include <string>

#include "zoriva/render/GlCapabilities.hpp"
#include "zoriva/render/GlContext.hpp"

namespace zoriva {

struct GlDiagnostics {
    std::optional<GlContext::Platform> platform{};
    std::optional<GlCapabilities> capabilities{};  // renderer and version included
    std::string error{};  // the creation error's text when there is no context

    // Makes and drops a context for this session (X11 with $DISPLAY, else surfaceless).
    static GlDiagnostics probe();
};

}  // namespace zoriva
