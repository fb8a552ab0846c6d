/*
 * Tries to make a session GL context and returns its platform and capabilities, or, when creation
 * throws CreationError, no values and the error text.
 */
#include "zoriva/render/GlDiagnostics.hpp"

#include "zoriva/render/Compositor.hpp"

namespace zoriva {

GlDiagnostics GlDiagnostics::probe() {
    try {
        const auto context = GlContext::makeForSession();
        return {.platform = context->platform(), .capabilities = context->capabilities(), .error = {}};
    } catch (const Compositor::CreationError& error) {
        return {.platform = std::nullopt, .capabilities = std::nullopt, .error = error.what()};
    }
}

}  // namespace zoriva
