/*
 * Turns a brush style into a feature word and the feature word into GLSL source.
 * getBrushShaderFeatures looks the word up by style, the constructor stores it, and
 * formFragmentString puts a #define for each set bit it knows in front of a single fragment
 * template, whose #ifdef blocks then select the declarations and colour computation. The vertex
 * stage does not depend on the word. Colours, stops and paint geometry are uniforms, so brushes of
 * equal style and edge mode get identical source.
 */
#include "shape/BrushShader.h"

#include "shape/Brush.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

// Shape pixels (top-left origin, y down) go to a centred, y-up frame before
// the transform; vpos is the fragment's place in destination pixels, y down,
// which is where the paints are measured.
const char kVertexSource[] = R"(attribute vec3 avertex;
attribute vec3 atcoord;
uniform vec2 viewPort;
uniform mat4 umvp;
varying vec2 vtcoord;
varying vec2 vpos;
void main() {
    vec2 v = vec2(avertex.x - viewPort.x * 0.5, viewPort.y * 0.5 - avertex.y);
    vtcoord = atcoord.xy;
    vec4 position = umvp * vec4(v, 0.0, 1.0);
    gl_Position = position;
    vpos = vec2((position.x + 1.0) * viewPort.x * 0.5, viewPort.y * 0.5 * (1.0 - position.y));
}
)";

// One template for every feature word; the word's bits become the defines in
// front of it. ufrag packs the paint parameters into three vec3.
const char kFragmentTemplate[] = R"(uniform lowp float flip_tex;
varying vec2 vtcoord;
varying vec2 vpos;
#ifndef BRUSH_STENCIL_ONLY
uniform vec3 ufrag[3];
#define extent ufrag[0].xy
#define strokeMult ufrag[0].z
#define tex_type ufrag[1].x
#define complexPoint ufrag[1].yz
#define radius ufrag[2].x
#define numColors int(ufrag[2].y)
#define alpha ufrag[2].z
#ifdef BRUSH_EDGE_AA
// u is 0 and 1 on the two outer edges of a fringe or stroke and 0.5 inside;
// v is 0 at the outer end of a butt cap.
#define stroke_mask (min(1.0, (1.0 - abs(2.0 * vtcoord.x - 1.0)) * strokeMult) * min(1.0, vtcoord.y))
#endif
#endif
#ifdef BRUSH_COLOR_ARRAY
uniform vec4 ucolors[21];
#endif
#ifdef BRUSH_IMAGE_PATTERN
uniform sampler2D tex;
#endif
#if defined(BRUSH_PAINT_MATRIX) || defined(BRUSH_STOP_ARRAY) || defined(BRUSH_IMAGE_PATTERN)
#define BRUSH_PAINT_SPACE
uniform mat4 paintMat;
#endif
#ifdef BRUSH_STOP_ARRAY
uniform float ucolorStops[21];
#endif

#if defined(BRUSH_COMPLEX_LINEAR) || defined(BRUSH_COMPLEX_RADIAL) || defined(BRUSH_COMPLEX_SWEEP)
// The stops in the order they were added.
vec4 stopColor(float t) {
    vec4 color = ucolors[0];
    for (int k = 1; k < 21; ++k) {
        if (k >= numColors) break;
        color = mix(color, ucolors[k], smoothstep(ucolorStops[k - 1], ucolorStops[k], t));
    }
    return color;
}
#endif

#if defined(BRUSH_SWEEP) || defined(BRUSH_COMPLEX_SWEEP)
// The angle of the paint point about the centre, in turns.
float sweepTurns(vec2 pt) {
    vec2 s = pt - complexPoint;
    float i = atan(s.y, s.x) * 0.15915494309;
    return clamp(i - floor(i), 0.0, 1.0);
}
#endif

#if defined(BRUSH_LINEAR) || defined(BRUSH_COMPLEX_LINEAR)
// Where pt falls between the start and the end, signed: before the start the
// parameter is negative rather than mirrored.
float linearParameter(vec2 pt) {
    vec2 r = complexPoint - extent;
    return dot(complexPoint - pt, r) / max(dot(r, r), 1e-12);
}
#endif

void main() {
#ifdef BRUSH_PAINT_SPACE
    vec2 pt = (paintMat * vec4(vpos, 0.0, 1.0)).xy;
#endif
    vec4 color = vec4(1.0);
#ifdef BRUSH_LINEAR
    color = mix(ucolors[0], ucolors[1], smoothstep(0.0, 1.0, clamp(linearParameter(pt), 0.0, 1.0)));
#endif
#ifdef BRUSH_RADIAL
    color = mix(ucolors[0], ucolors[1], smoothstep(0.0, 1.0, distance(vpos, complexPoint) / max(radius, 1e-6)));
#endif
#ifdef BRUSH_SWEEP
    color = mix(ucolors[0], ucolors[1], sweepTurns(pt));
#endif
#ifdef BRUSH_COMPLEX_LINEAR
    color = stopColor(linearParameter(pt));
#endif
#ifdef BRUSH_COMPLEX_RADIAL
    {
        // The share of the way from the focal point to the circle, along the
        // ray from the focal point through pt.
        vec2 fd = extent - complexPoint;
        vec2 d = extent - pt;
        float dl = length(d);
        float t = 0.0;
        if (dl > 1e-6) {
            vec2 dn = normalize(vec2(-d.y, d.x));
            float c = dot(fd, dn);
            float f = dot(fd, d) / dl;
            float cut = sqrt(max(radius * radius - c * c, 0.0)) + f;
            t = min(1.0, dl / cut);
        }
        color = stopColor(t);
    }
#endif
#ifdef BRUSH_COMPLEX_SWEEP
    color = stopColor(sweepTurns(pt));
#endif
#ifdef BRUSH_SOLID
    color = ucolors[0];
#endif
#ifdef BRUSH_IMAGE_PATTERN
    {
        vec2 t = mod(pt, extent) / extent;
        color = texture2D(tex, vec2(t.x, (1.0 - t.y) * sign(flip_tex) + step(flip_tex, 0.0)));
    }
#endif
#if defined(BRUSH_STENCIL_ONLY)
    gl_FragColor = vec4(1.0);
#elif defined(BRUSH_EDGE_AA)
    gl_FragColor = vec4(color.rgb, color.a * stroke_mask * alpha);
#else
    gl_FragColor = vec4(color.rgb, color.a * alpha);
#endif
}
)";

// bit is tested as a mask against the feature word. name must match the spelling in the template's
// conditionals, since a mismatch would silently leave the block out.
struct FeatureDefine {
    int bit;
    const char* name;
};

// Some macros depend on others. Solid and gradient colours read ucolors, which exists only with
// BRUSH_COLOR_ARRAY; the complex styles also need BRUSH_STOP_ARRAY, and plain linear and sweep use
// pt, which BRUSH_PAINT_MATRIX brings in. BRUSH_STENCIL_ONLY removes ufrag, so it cannot be
// combined with a gradient or an image pattern.
const FeatureDefine kFeatureDefines[] = {
    {BrushShader::FeatureEdgeAA, "BRUSH_EDGE_AA"},
    {BrushShader::FeatureLinear, "BRUSH_LINEAR"},
    {BrushShader::FeatureRadial, "BRUSH_RADIAL"},
    {BrushShader::FeatureSweep, "BRUSH_SWEEP"},
    {BrushShader::FeatureStencilOnly, "BRUSH_STENCIL_ONLY"},
    {BrushShader::FeatureComplexLinear, "BRUSH_COMPLEX_LINEAR"},
    {BrushShader::FeatureComplexRadial, "BRUSH_COMPLEX_RADIAL"},
    {BrushShader::FeatureComplexSweep, "BRUSH_COMPLEX_SWEEP"},
    {BrushShader::FeatureSolid, "BRUSH_SOLID"},
    {BrushShader::FeatureColorArray, "BRUSH_COLOR_ARRAY"},
    {BrushShader::FeaturePaintMatrix, "BRUSH_PAINT_MATRIX"},
    {BrushShader::FeatureStopArray, "BRUSH_STOP_ARRAY"},
    {BrushShader::FeatureImagePattern, "BRUSH_IMAGE_PATTERN"},
};

// The feature word of each brush style, by style number.
const int kStyleFeatures[] = {0x300, 0x602, 0x604, 0x608, 0xA20, 0xA40, 0xA80, 0x1000};

} // namespace

// Each call allocates a new shader, even for a word seen before; nothing is cached here.
BrushShader* BrushShader::create(int features) { return new BrushShader(features); }

int BrushShader::getBrushShaderFeatures(Brush* brush, bool antiAlias) {
    int features = antiAlias ? FeatureEdgeAA : 0;
    // With no brush no paint macro gets defined, so the template's colour stays at its white
    // starting value.
    if (brush == nullptr) return features;
    const int style = brush->getStyle();
    // The bound comes from the table itself, so a style without a row gets no paint feature
    // instead of reading past the end. Rows must follow the order of Brush::Style.
    if (style < 0 || style >= static_cast<int>(sizeof(kStyleFeatures) / sizeof(kStyleFeatures[0]))) return features;
    // An anti-aliased linear gradient, style 1, gives FeatureEdgeAA | 0x602.
    return features | kStyleFeatures[style];
}

BrushShader::BrushShader(int features) : GLShader(std::string(), std::string()), mFeatures(features) {
    // The base constructor runs before mFeatures is set, so the sources are formed here, once the
    // word is stored, and handed over by setSource.
    mVertexSource = formVertexString();
    mFragmentSource = formFragmentString();
    setSource(mVertexSource, mFragmentSource);
    // The names must match the attributes declared in the vertex source, and vertex data must
    // arrive on slots 0 and 1. OpenGL applies a bound location at link time, so the bindings have
    // to be known before linking.
    addAttributeBinding("avertex", 0);
    addAttributeBinding("atcoord", 1);
}

BrushShader::~BrushShader() {}

std::string BrushShader::formVertexString() const { return kVertexSource; }

std::string BrushShader::formFragmentString() const {
    std::string text;
    // The defines must precede the template because the GLSL preprocessor works from top to
    // bottom, and each needs its own line. With the edge, solid and colour array bits set, the
    // text starts with BRUSH_EDGE_AA, BRUSH_SOLID and BRUSH_COLOR_ARRAY, in table order.
    for (const FeatureDefine& d : kFeatureDefines) {
        if (mFeatures & d.bit) {
            text += "#define ";
            text += d.name;
            text += "\n";
        }
    }
    text += kFragmentTemplate;
    return text;
}

} // namespace Core
} // namespace ZKVideoEngine
