/*
 * Checks an OpenGL context's capabilities against what the renderer requires and prints them.
 * shortfall lists each missing requirement, and an empty list means the context is sufficient.
 */
#include "zoriva/render/GlCapabilities.hpp"

#include <vector>

namespace zoriva {

bool GlCapabilities::isSufficient() const { return shortfall().empty(); }

std::string GlCapabilities::shortfall() const {
    std::vector<std::string> missing;
    // Any major version above 4 passes; with major 4 the minor must be at least 3, so 4.2 fails
    // while 4.6 and 5.0 pass. A compatibility profile fails at any version.
    if (majorVersion < 4 || (majorVersion == 4 && minorVersion < 3) || !coreProfile) {
        missing.push_back("OpenGL 4.3 core (the context offers " +
                          (version.empty() ? std::string("none") : version) + ")");
    }
    if (!surfacelessContext) missing.push_back("EGL_KHR_surfaceless_context");
    if (!textureView) missing.push_back("texture views");
    std::string text;
    // Joins the items with a comma and a space, so a single missing item gives just its own text.
    for (const std::string& item : missing) text += (text.empty() ? "" : ", ") + item;
    return text;
}

std::ostream& operator<<(std::ostream& out, const GlCapabilities& c) {
    return out << "GlCapabilities(" << c.renderer << ", " << c.version << ", GLSL "
               << c.shadingLanguageVersion << ", " << c.majorVersion << "." << c.minorVersion
               << (c.coreProfile ? " core" : " compatibility")
               << ", surfaceless " << c.surfacelessContext << ", texture views " << c.textureView
               << ", robustness " << c.robustness << ", timer query " << c.timerQuery
               << ", program binary " << c.programBinary << ", software " << c.softwareRenderer
               << ", max texture " << c.maxTextureSize
               << ", uniform alignment " << c.uniformBufferOffsetAlignment << ")";
}

}  // namespace zoriva
