/*
 * Holds the GLSL text shared by every shader stage and builds per-stage sources from it. A stage
 * is the version line, ZR_VERTEX for the vertex entry, the variant's defines, the shared text, and
 * a main that calls the named entry function. One text therefore yields the quad vertex shader and
 * the tile, prescale, surround, shape, shadow and text fragment shaders. Every entry reads the
 * same std140 uniform block at binding 0. The variant's values choose code through #if and #ifdef,
 * so each combination compiles to its own program.
 */
#include "zoriva/render/ShaderSource.hpp"

namespace zoriva {

namespace {

// Canvas and every target are y-down with row 0 first in memory, so window
// coordinates equal canvas pixels: gl_FragCoord is a pixel centre (x + 0.5).
constexpr std::string_view source = R"GLSL(
layout(std140, binding = 0) uniform QuadUniforms {
    vec4 quad;
    vec4 shape;
    vec4 canvas;
    vec4 color;
    vec4 color2;
    vec4 frameColor;
    vec4 hairColor;
    vec4 misc;
    vec4 misc2;
    vec4 srcA;
    vec4 srcB;
    vec4 srcC;
    vec4 srcD;
    vec4 offset;
    vec4 mapA;
    vec4 mapB;
    ivec4 taps;
} u;

#define ZR_FLAG_UNITY 1
#define ZR_FLAG_ALIGNED_X 2
#define ZR_FLAG_ALIGNED_Y 4
#define ZR_SPACE_GAMMA 0
#define ZR_SPACE_LINEAR 1
#define ZR_SPACE_ADAPTIVE 2
#define ZR_SHAPE_SOLID 0
#define ZR_SHAPE_HATCH 1
#define ZR_SHADOW_TAIL 4.0
#define ZR_SHADOW_NODES 6

#ifdef ZR_COPY
#ifdef ZR_VERTEX
layout(binding = 0) uniform sampler2D encodedTexture;
out vec2 copyCoord;
#else
in vec2 copyCoord;
#endif
#endif

#ifdef ZR_VERTEX
void zr_quad_vertex() {
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    vec2 point = u.quad.xy + corner * u.quad.zw;
    gl_Position = vec4(point.x * u.canvas.z * 2.0 - 1.0, point.y * u.canvas.w * 2.0 - 1.0, 0.0, 1.0);
#ifdef ZR_COPY
    copyCoord = (u.srcA.xy + (point - u.shape.xy) * u.srcA.zw) / vec2(textureSize(encodedTexture, 0));
#endif
}
#else
layout(binding = 0) uniform sampler2D encodedTexture;
layout(binding = 1) uniform sampler2D linearTexture;
layout(binding = 2) uniform sampler2D surroundMap;
layout(location = 0) out vec4 fragColor;

vec4 premultiply(vec4 c) { return vec4(c.rgb * c.a, c.a); }

vec3 srgbEncode(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    vec3 low = c * 12.92;
    vec3 high = 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055;
    return mix(high, low, lessThan(c, vec3(0.0031308)));
}

float luma(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }

// Signed distance to a rounded rectangle, negative inside; p from its centre.
float roundedDistance(vec2 p, vec2 halfSize, float r) {
    vec2 q = abs(p) - halfSize + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

// Coverage of the shape grown by g pixels: a one-pixel ramp on the edge.
float coverage(float d, float g) { return clamp(0.5 - (d - g), 0.0, 1.0); }

float shapeDistance(vec2 p) {
    vec2 halfSize = u.shape.zw * 0.5;
    float radius = min(u.misc.x, min(halfSize.x, halfSize.y));
    return roundedDistance(p - (u.shape.xy + halfSize), halfSize, radius);
}

// The hairline strictly outside the edge, then the identity frame on the
// outer edge inside the tile, then the opacity.
vec4 tileFinish(vec4 content, float d) {
    if (u.hairColor.a > 0.0 && u.misc2.w > 0.0) {
        content += premultiply(u.hairColor) * (coverage(d, u.misc2.w) - coverage(d, 0.0));
    }
    if (u.frameColor.a > 0.0 && u.misc2.z > 0.0) {
        float band = clamp(0.5 + d + u.misc2.z, 0.0, 1.0) * coverage(d, 0.0);
        vec4 f = premultiply(u.frameColor) * band;
        content = f + content * (1.0 - f.a);
    }
    return content * u.misc.y;
}

// One axis of the area filter for a destination pixel centred on texel
// coordinate c: each bilinear fetch averages two adjacent texels in
// proportion to how much of each the footprint covers.
struct Axis {
    float lo;
    float hi;
    float first;
    float footprint;
    float minPosition;
    float maxPosition;
};

Axis axisOf(float c, float footprint, bool aligned, float firstTexel, float endTexel) {
    Axis axis;
    axis.lo = c - footprint * 0.5;
    if (aligned) axis.lo = floor(axis.lo + 0.5);
    axis.hi = axis.lo + footprint;
    axis.first = floor(axis.lo);
    axis.footprint = footprint;
    axis.minPosition = firstTexel + 0.5;
    axis.maxPosition = max(endTexel - 0.5, axis.minPosition);
    return axis;
}

// Pair j: x is where to fetch, y its weight; pairs past the footprint weigh nothing.
vec2 axisTap(Axis axis, int j) {
    float a0 = axis.first + 2.0 * float(j);
    float a = clamp(min(a0 + 1.0, axis.hi) - max(a0, axis.lo), 0.0, 1.0);
    float b = clamp(min(a0 + 2.0, axis.hi) - max(a0 + 1.0, axis.lo), 0.0, 1.0);
    float ab = a + b;
    float position = a0 + 0.5 + (ab > 0.0 ? b / ab : 0.0);
    return vec2(clamp(position, axis.minPosition, axis.maxPosition), ab / axis.footprint);
}

float surroundDarkness(vec2 p) {
    vec2 coord = clamp(u.mapA.xy + p * u.mapA.zw, u.mapB.xy, u.mapB.zw);
    float value = textureLod(surroundMap, coord / vec2(textureSize(surroundMap, 0)), 0.0).r;
    return 1.0 - smoothstep(0.35, 0.65, value);
}

// The tap counts and the space are compiled in: the loops unroll, the column
// taps are computed once per pixel, and only the views the space reads are read.
vec3 resample(vec2 p, vec2 c) {
    int flags = u.taps.z;
    Axis ax = axisOf(c.x, u.srcB.z, (flags & ZR_FLAG_ALIGNED_X) != 0, u.srcD.x, u.srcD.z);
    Axis ay = axisOf(c.y, u.srcB.w, (flags & ZR_FLAG_ALIGNED_Y) != 0, u.srcD.y, u.srcD.w);
    vec2 texelSize = 1.0 / u.srcB.xy;
    vec2 columns[ZR_PAIRS_X];
    for (int i = 0; i < ZR_PAIRS_X; ++i) {
        columns[i] = axisTap(ax, i);
        columns[i].x *= texelSize.x;
    }
    vec3 encoded = vec3(0.0);
    vec3 linear = vec3(0.0);
    for (int j = 0; j < ZR_PAIRS_Y; ++j) {
        vec2 ty = axisTap(ay, j);
        float y = ty.x * texelSize.y;
        for (int i = 0; i < ZR_PAIRS_X; ++i) {
            float w = columns[i].y * ty.y;
            vec2 at = vec2(columns[i].x, y);
#if ZR_SPACE != ZR_SPACE_LINEAR
            encoded += w * textureLod(encodedTexture, at, 0.0).rgb;
#endif
#if ZR_SPACE != ZR_SPACE_GAMMA
            linear += w * textureLod(linearTexture, at, 0.0).rgb;
#endif
        }
    }
#if ZR_SPACE == ZR_SPACE_GAMMA
    return encoded;
#elif ZR_SPACE == ZR_SPACE_LINEAR
    return srgbEncode(linear);
#else
    float darkness = surroundDarkness(p);
    if (darkness <= 0.0) return encoded;
    if (darkness >= 1.0) return srgbEncode(linear);
    return mix(encoded, srgbEncode(linear), darkness);
#endif
}

ivec2 readableTexel(vec2 t) {
    vec2 first = u.srcD.xy;
    vec2 last = max(u.srcD.zw - 1.0, first);
    return ivec2(clamp(floor(t), first, last));
}

// An interior quad of a unity tile lies where every read, neighbours
// included, is a readable texel, so it skips the clamp.
ivec2 unityRead(vec2 t) {
#ifdef ZR_INTERIOR
    return ivec2(t);
#else
    return readableTexel(t);
#endif
}

vec3 unityTexel(vec2 c) {
    vec3 rgb = texelFetch(encodedTexture, unityRead(c), 0).rgb;
#ifdef ZR_SHARPEN
    vec3 n = texelFetch(encodedTexture, unityRead(c + vec2(0.0, -1.0)), 0).rgb;
    vec3 s = texelFetch(encodedTexture, unityRead(c + vec2(0.0, 1.0)), 0).rgb;
    vec3 w = texelFetch(encodedTexture, unityRead(c + vec2(-1.0, 0.0)), 0).rgb;
    vec3 e = texelFetch(encodedTexture, unityRead(c + vec2(1.0, 0.0)), 0).rgb;
    float lobe = -0.125 * u.srcC.x;
    rgb = clamp((rgb + (n + s + w + e) * lobe) / (1.0 + 4.0 * lobe), 0.0, 1.0);
#endif
    return rgb;
}

#ifdef ZR_COPY
// Read through a nearest sampler: the coordinates fall on texel centres.
void zr_tile_fragment() { fragColor = vec4(texture(encodedTexture, copyCoord).rgb, 1.0); }
#else
void zr_tile_fragment() {
    vec2 p = gl_FragCoord.xy;
    vec2 c = u.srcA.xy + (p - u.shape.xy) * u.srcA.zw;
#ifdef ZR_UNITY
    vec3 rgb = unityTexel(c);
#else
    vec3 rgb = resample(p, c);
#endif
#ifdef ZR_INTERIOR
    fragColor = vec4(rgb, 1.0) * u.misc.y;
#else
    float d = shapeDistance(p);
    float cov = coverage(d, 0.0);
    fragColor = tileFinish(vec4(rgb * cov, cov), d);
#endif
}
#endif

void zr_prescale_fragment() {
    vec2 p = gl_FragCoord.xy + u.offset.xy;
    vec2 c = u.srcA.xy + (p - u.offset.zw) * u.srcA.zw;
    fragColor = vec4(resample(p, c), 1.0);
}

void zr_surround_fragment() {
    vec2 p = gl_FragCoord.xy * u.srcC.z + u.offset.xy;
    vec2 c = u.srcA.xy + (p - u.offset.zw) * u.srcA.zw;
    vec2 pitch = max(u.srcC.w * u.srcA.zw, vec2(2.0));
    const int n = ZR_SURROUND_TAPS;
    vec2 minPosition = u.srcD.xy + 0.5;
    vec2 maxPosition = max(u.srcD.zw - 0.5, minPosition);
    vec3 sum = vec3(0.0);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            vec2 at = c + (vec2(float(i), float(j)) - float(n - 1) * 0.5) * pitch;
            at = clamp(at, minPosition, maxPosition);
            sum += textureLod(encodedTexture, at / u.srcB.xy, 0.0).rgb;
        }
    }
    fragColor = vec4(luma(sum / float(n * n)), 0.0, 0.0, 1.0);
}

void zr_shape_fragment() {
    vec2 p = gl_FragCoord.xy;
    float d = shapeDistance(p);
    float cov = coverage(d, 0.0);
    vec4 fill = premultiply(u.color);
    if (int(u.misc.z + 0.5) == ZR_SHAPE_HATCH) {
        vec2 local = p - u.shape.xy;
        float pitch = max(u.misc2.x, 2.0);
        float t = (local.x + local.y) * 0.70710678;
        float f = abs(fract(t / pitch + 0.5) - 0.5) * pitch;
        float on = clamp(0.5 * u.misc2.y - f + 0.5, 0.0, 1.0);
        vec4 line = premultiply(u.color2) * on;
        fill = line + fill * (1.0 - line.a);
    }
    if (u.misc.w > 0.0) {
        float inBand = clamp(0.5 + d + u.misc.w, 0.0, 1.0);
        vec4 line = premultiply(u.color2) * inBand;
        fill = line + fill * (1.0 - line.a);
    }
    fragColor = tileFinish(fill * cov, d);
}

// Abramowitz and Stegun 7.1.26.
float erfApprox(float x) {
    float ax = abs(x);
    float t = 1.0 / (1.0 + 0.3275911 * ax);
    float poly = ((((1.061405429 * t - 1.453152027) * t + 1.421413741) * t - 0.284496736) * t + 0.254829592) * t;
    float y = 1.0 - poly * exp(-ax * ax);
    return x < 0.0 ? -y : y;
}

float normalDensity(float x) { return 0.39894228 * exp(-0.5 * x * x); }
float normalDistribution(float x) { return 0.5 + 0.5 * erfApprox(x * 0.70710678); }

const float gaussNodes[ZR_SHADOW_NODES] = float[](
    0.1252334085, 0.3678314990, 0.5873179543, 0.7699026742, 0.9041172564, 0.9815606342);
const float gaussWeights[ZR_SHADOW_NODES] = float[](
    0.2491470458, 0.2334925365, 0.2031674267, 0.1600783285, 0.1069393260, 0.0471753364);

// The blurred r x r corner square less its quarter disc, for q taken from the
// centre of the corner's arc with the corner pointing to (+, +); lengths in sigmas.
float cornerPiece(vec2 q, float r) {
    float reach = ZR_SHADOW_TAIL;
    if (q.x < -reach || q.y < -reach || q.x > r + reach || q.y > r + reach) return 0.0;
    float c0 = clamp((q.x + reach) / r, 0.0, 1.0);
    float c1 = clamp((q.x - reach) / r, 0.0, 1.0);
    float s0 = clamp((q.y - reach) / r, 0.0, 1.0);
    float s1 = clamp((q.y + reach) / r, 0.0, 1.0);
    float from = max(acos(c0), asin(s0));
    float to = min(acos(c1), asin(s1));
    float integral = 0.0;
    if (to > from) {
        float middle = 0.5 * (from + to);
        float halfSpan = 0.5 * (to - from);
        for (int k = 0; k < ZR_SHADOW_NODES; ++k) {
            for (int side = -1; side <= 1; side += 2) {
                float theta = middle + float(side) * halfSpan * gaussNodes[k];
                integral += gaussWeights[k] * cos(theta) * normalDensity(q.y - r * sin(theta)) *
                            normalDistribution(q.x - r * cos(theta));
            }
        }
        integral *= halfSpan * r;
    }
    float rest = normalDistribution(q.y - r * sqrt(1.0 - c1 * c1)) - normalDistribution(q.y - r);
    return integral + rest -
           normalDistribution(q.x - r) * (normalDistribution(q.y) - normalDistribution(q.y - r));
}

void zr_shadow_fragment() {
    float sigma = max(u.misc2.x, 0.001);
    vec2 halfSize = u.shape.zw * 0.5;
    float radius = clamp(u.misc.x, 0.0, min(halfSize.x, halfSize.y));
    vec2 p = (gl_FragCoord.xy - (u.shape.xy + halfSize)) / sigma;
    vec2 h = halfSize / sigma;
    float box = (normalDistribution(p.x + h.x) - normalDistribution(p.x - h.x)) *
                (normalDistribution(p.y + h.y) - normalDistribution(p.y - h.y));
    float cov = box;
    if (radius >= 0.001) {
        float r = radius / sigma;
        vec2 arc = h - r;
        float corners = cornerPiece(vec2(p.x, p.y) - arc, r) + cornerPiece(vec2(-p.x, p.y) - arc, r) +
                        cornerPiece(vec2(p.x, -p.y) - arc, r) + cornerPiece(vec2(-p.x, -p.y) - arc, r);
        cov = clamp(box - corners, 0.0, 1.0);
    }
    fragColor = premultiply(u.color) * (cov * u.misc.y);
}

void zr_text_fragment() {
    ivec2 size = textureSize(encodedTexture, 0);
    ivec2 local = ivec2(floor(gl_FragCoord.xy - u.quad.xy));
    float a = texelFetch(encodedTexture, clamp(local, ivec2(0), size - 1), 0).r;
    fragColor = premultiply(u.color) * (a * u.misc.y);
}
#endif
)GLSL";

}  // namespace

// Returns the shared text alone, without the version line, defines or main that stageSource adds.
std::string_view ShaderSource::text() { return source; }

// entry names one of the shader's functions. With ZR_VERTEX only zr_quad_vertex is compiled in;
// without it every fragment entry is present and the vertex one is not, so entry must match the
// stage.
std::string ShaderSource::stageSource(std::string_view entry, const ProgramVariant& variant) {
    // The version directive must come first, ahead of every define.
    std::string text = "#version 430 core\n";
    // zr_quad_vertex builds the quad from gl_VertexID bits and maps a point to clip space as point
    // times canvas.zw times 2 minus 1. canvas.zw must therefore hold the reciprocal canvas size: x
    // equal to the width gives 1. Under ZR_COPY the vertex stage also declares the sampler, to
    // compute copyCoord once per vertex.
    if (entry == vertexEntry) text += "#define ZR_VERTEX 1\n";
    // Every fragment stage compiles resample and zr_surround_fragment, whose array sizes and loop
    // bounds use ZR_PAIRS_X, ZR_PAIRS_Y and ZR_SURROUND_TAPS. ZR_SPACE drives the #if tests, so
    // these must be defined for every stage, shape and text included.
    text += variant.defines();
    // In the area filter each pair spans two texels per axis, and a pair outside the footprint
    // contributes zero weight. A program built with more pairs than a draw needs therefore gives
    // the same result, which is what covers in ProgramVariant relies on. In the adaptive space the
    // gamma and linear results are blended by surround darkness, which is 1 where the map's luma
    // is below 0.35 and 0 above 0.65, so dark surrounds get the linear result.
    text += source;
    // For sharpening, the unity path weights the four neighbours by -0.125 times srcC.x and
    // divides by 1 plus four times that weight, so the weights always sum to 1. At strength 1 this
    // gives 2 times the centre minus a quarter of the neighbour sum, clamped to [0, 1]; the
    // interior define skips the edge clamp on reads.
    text += "\nvoid main() { ";
    text += entry;
    // The shadow entry blurs a rounded rectangle analytically. It takes the product of
    // normal-distribution differences for the box, then subtracts one cornerPiece per corner when
    // the radius is at least 0.001. Lengths are divided by sigma, which is floored at 0.001 so
    // that zero blur stays finite.
    text += "(); }\n";
    return text;
}

}  // namespace zoriva
