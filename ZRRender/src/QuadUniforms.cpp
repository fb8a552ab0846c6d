/*
 * Prints every four-component block of QuadUniforms by name for logs and tests, in the same order
 * the shader's uniform block declares them.
 */
#include "zoriva/render/QuadUniforms.hpp"

namespace zoriva {

namespace {

// Templated on the element type, so the integer taps print the same way as the float blocks. Each
// block starts with a space.
template <typename T>
void print(std::ostream& out, const char* name, const std::array<T, 4>& v) {
    out << ' ' << name << '(' << v[0] << ", " << v[1] << ", " << v[2] << ", " << v[3] << ')';
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const QuadUniforms& u) {
    out << "QuadUniforms(";
    print(out, "quad", u.quad);
    print(out, "shape", u.shape);
    print(out, "canvas", u.canvas);
    print(out, "color", u.color);
    print(out, "color2", u.color2);
    print(out, "frameColor", u.frameColor);
    print(out, "hairColor", u.hairColor);
    print(out, "misc", u.misc);
    print(out, "misc2", u.misc2);
    print(out, "srcA", u.srcA);
    print(out, "srcB", u.srcB);
    print(out, "srcC", u.srcC);
    print(out, "srcD", u.srcD);
    print(out, "offset", u.offset);
    print(out, "mapA", u.mapA);
    print(out, "mapB", u.mapB);
    print(out, "taps", u.taps);
    // The closing " )" matches the leading space each block carries.
    return out << " )";
}

}  // namespace zoriva
