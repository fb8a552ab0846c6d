/*
 * Turns a list of draws into `Seen` summaries that tests can compare. Each draw's kind picks the
 * name and which uniform rectangle is reported. Opacity comes from `misc[1]` for every kind. Text
 * draws are named by their `FakeTexture`'s string, or "?" when the texture is of another type.
 */
#include "ChromeTestSupport.hpp"

#include "FakeText.hpp"
#include "zoriva/foundation/Overloaded.hpp"

namespace zoriva::testing {

namespace {

// Copies the four components in order into the Rect's fields.
Rect rectOf(const QuadUniforms::Vec4& v) { return {v[0], v[1], v[2], v[3]}; }

}  // namespace

std::ostream& operator<<(std::ostream& out, const Seen& seen) {
    return out << "{" << seen.kind << ", " << seen.rect << ", " << seen.opacity << "}";
}

std::vector<Seen> seen(const std::vector<Draw>& draws) {
    std::vector<Seen> result;
    for (const Draw& draw : draws) {
        const float opacity = draw.uniforms.misc[1];
        result.push_back(std::visit(
            Overloaded{[&](const draw::Text& text) {
                           // dynamic_cast yields null for any texture that is not a FakeTexture,
                           // which is reported as "?" instead of failing.
                           const auto* fake = dynamic_cast<const FakeTexture*>(text.texture.get());
                           return Seen{fake ? fake->text : "?", rectOf(draw.uniforms.quad), opacity};
                       },
                       [&](const draw::Shadow&) {
                           return Seen{"shadow", rectOf(draw.uniforms.quad), opacity};
                       },
                       [&](const auto&) {
                           return Seen{"shape", rectOf(draw.uniforms.shape), opacity};
                       }},
            draw.kind));
    }
    return result;
}

}  // namespace zoriva::testing
