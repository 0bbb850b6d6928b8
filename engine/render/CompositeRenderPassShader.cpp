// The compositing pass's GLSL: one vertex and one fragment template whose
// variants are chosen by preprocessor switches, and the sampling function of
// each resampling mode.
#include "engine/render/CompositeRenderPass.h"

#include "engine/render/BlendModes.h"
#include "engine/render/BlendPassShader.h"
#include "engine/render/ShaderTemplate.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

// Layer pixels (y down) into the composition's centred, y-up frame, then
// through the layer's matrices.
const char* kVertexTemplate = R"(
{{DEFINES}}
attribute vec2 position;
attribute vec4 inCoords;
uniform vec2 viewPort;
uniform mat4 transform;
#ifdef LAYER_3D
uniform mat4 camera;
#endif
uniform mat4 projection;
uniform float flip_source;
varying vec4 textureCoords;
varying vec4 location;
void main() {
    vec4 vertex = vec4(position.x - viewPort.x / 2.0, viewPort.y / 2.0 - position.y, 0.0, 1.0);
#ifdef LAYER_3D
    gl_Position = projection * camera * transform * vertex;
#else
    gl_Position = projection * transform * vertex;
#endif
    location = gl_Position;
    textureCoords = vec4(inCoords.x, inCoords.y * sign(flip_source) + step(flip_source, 0.0), inCoords.z, inCoords.w);
}
)";

// textureCoords.w is the coverage: 1 inside the quad, falling to 0 across the
// anti-aliased edge band. Colours are straight (not premultiplied).
const char* kFragmentTemplate = R"(
{{DEFINES}}
varying vec4 textureCoords;
varying vec4 location;
#ifdef DEPTH_PEEL
uniform highp sampler2D lastDepthTexture;
#endif
#ifdef HAS_PREVIOUS
uniform sampler2D previousTexture;
#endif
#ifdef SOLID_SOURCE
uniform vec4 solidColour;
#else
uniform sampler2D sourceTexture;
#endif
uniform vec2 sourceSize;
uniform float alpha;
uniform vec2 viewPort;
uniform float flip_previous;
uniform float flip_source;
#ifdef MATTE_TYPE
uniform sampler2D matteTexture;
uniform mat4 matteTransform;
uniform vec2 matteSize;
uniform float matteAlpha;
uniform float flip_matte;
#endif
{{READ_TEXTURE}}
{{OVER}}
#ifdef HAS_PREVIOUS
{{BLEND_FUNCTIONS}}
#endif
float pixelStrength(vec2 p) {
    return (p.x >= 0.0 && p.x < 1.0 && p.y >= 0.0 && p.y < 1.0) ? 1.0 : 0.0;
}
void main() {
#ifdef LAYER_3D
    vec2 origin = location.xy / location.w / 2.0 + 0.5;
#else
    // w is 1 under the orthographic projection.
    vec2 origin = location.xy / 2.0 + 0.5;
#endif
    vec2 screen = vec2(origin.x, origin.y * sign(flip_previous) + step(flip_previous, 0.0));
#ifdef DEPTH_PEEL
    float lastDepth = texture2D(lastDepthTexture, screen).r * 0.999999;
    if (lastDepth == 0.0 || gl_FragCoord.z >= lastDepth) discard;
#endif
#ifdef HAS_PREVIOUS
    vec4 previous = texture2D(previousTexture, screen);
#endif
#ifdef SCREEN_TEXTURE
    vec2 sourceCoord = vec2(screen.x, screen.y * sign(flip_source) + step(flip_source, 0.0));
#else
    vec2 sourceCoord = textureCoords.xy;
#endif
#ifdef SOLID_SOURCE
    vec4 source = solidColour;
#else
    vec4 source = ReadTexture(sourceTexture, sourceCoord, sourceSize.x, sourceSize.y);
#endif
    float alpha_s = textureCoords.w;
#ifdef MATTE_TYPE
    vec2 mc = (matteTransform * vec4(origin.x * viewPort.x, (1.0 - origin.y) * viewPort.y, 0.0, 1.0)).xy / matteSize;
    mc.y = 1.0 - mc.y;
    mc.y = mc.y * sign(flip_matte) + step(flip_matte, 0.0);
    vec4 matte = ReadTexture(matteTexture, mc, matteSize.x, matteSize.y) * pixelStrength(mc);
    float luma = 0.299 * matte.r + 0.587 * matte.g + 0.114 * matte.b;
#if MATTE_TYPE == 1
    alpha_s *= matte.a * matteAlpha;
#elif MATTE_TYPE == 2
    alpha_s *= 1.0 - matte.a * matteAlpha;
#elif MATTE_TYPE == 3
    alpha_s *= luma * matte.a * matteAlpha;
#else
    alpha_s *= 1.0 - luma * matte.a * matteAlpha;
#endif
#endif
    source.a *= alpha_s;
#ifdef DRAW_AS_FINAL
    source.a *= alpha;
#endif
#ifdef LAYER_3D
    if (isTransparent(source.a)) discard;
#endif
#ifdef HAS_PREVIOUS
    // What of the picture beneath the layer covers: an adjustment layer
    // covers it by its coverage and opacity, not by its picture's alpha.
#if defined(ADJUSTMENT) && defined(DRAW_AS_FINAL)
    float cover = alpha_s * alpha;
#elif defined(ADJUSTMENT)
    float cover = alpha_s;
#else
    float cover = source.a;
#endif
    vec4 mixed = over(source, {{BLENDED}}, previous, cover);
#ifdef DRAW_AS_FINAL
    gl_FragColor = mixed;
#else
    gl_FragColor = vec4(mixed.rgb, source.a);
#endif
#else
    gl_FragColor = source;
#endif
}
)";

// ReadTexture(sampler, coord, width, height) by resampling mode. The hand-made
// modes work from the texel at int(coord * size) and the fraction past it.
const char* kReadTexture[4] = {
    R"(
vec4 ReadTexture(sampler2D s, vec2 coord, float width, float height) {
    return texture2D(s, coord);
}
)",
    R"(
vec4 ReadTexture(sampler2D s, vec2 coord, float width, float height) {
    float X = coord.x * width;
    float Y = coord.y * height;
    float a = fract(X);
    float b = fract(Y);
    vec2 base = vec2((float(int(X)) + 0.5) / width, (float(int(Y)) + 0.5) / height);
    vec4 c00 = texture2D(s, base);
    vec4 c10 = texture2D(s, base + vec2(1.0 / width, 0.0));
    vec4 c01 = texture2D(s, base + vec2(0.0, 1.0 / height));
    vec4 c11 = texture2D(s, base + vec2(1.0 / width, 1.0 / height));
    return mix(mix(c00, c10, a), mix(c01, c11, a), b);
}
)",
    R"(
float ResampleWeight(float f) {
    return f / 2.0 < 0.0 ? f / 2.0 + 1.0 : 1.0 - f / 2.0;
}
{{BICUBIC}}
)",
    R"(
float ResampleWeight(float x) {
    float f = 0.75 * x;
    if (f > -1.5 && f < -0.5) return 0.5 * (f + 1.5) * (f + 1.5);
    if (f > -0.5 && f < 0.5) return 0.75 - f * f;
    if (f > 0.5 && f < 1.5) return 0.5 * (f - 1.5) * (f - 1.5);
    return 0.0;
}
{{BICUBIC}}
)",
};

// The 4 x 4 neighbourhood of both bicubic modes, weighted by ResampleWeight.
const char* kBicubic = R"(
vec4 ReadTexture(sampler2D s, vec2 coord, float width, float height) {
    float X = coord.x * width;
    float Y = coord.y * height;
    float a = fract(X);
    float b = fract(Y);
    vec2 base = vec2((float(int(X)) + 0.5) / width, (float(int(Y)) + 0.5) / height);
    vec4 sum = vec4(0.0);
    float weights = 0.0;
    for (int m = -1; m <= 2; m++) {
        for (int n = -1; n <= 2; n++) {
            float w = ResampleWeight(float(m) - a) * ResampleWeight(-(float(n) - b));
            sum += texture2D(s, base + vec2(float(m) / width, float(n) / height)) * w;
            weights += w;
        }
    }
    return sum / weights;
}
)";

// The layer's colour where the picture beneath is opaque. Normal needs no
// blend function (and is the mode nearly every layer uses).
std::string blendedColour(BlendMode mode) {
    // This text replaces BLENDED in the fragment template and is handed to over() as the colour.
    if (mode == BlendModeNormal) return "source.rgb";
    // The picture beneath is the first argument and the layer the second; swapping them changes
    // modes that are not symmetric. The name previous exists just under HAS_PREVIOUS, the same
    // branch that holds BLENDED.
    return BlendPassShader::blendCall(mode) + "(previous.rgb, source.rgb)";
}

} // namespace

// Turns the pass's present state into the switches of the fragment template. A program built from
// the result fits that state alone: a change to any member read here calls for another variant,
// since the switches also decide which uniforms are declared.
std::string CompositeRenderPass::shaderDefines(bool hasPrevious) const {
    std::string defines;
    // Drops fragments at or behind the depth recorded last. The factor 0.999999 in the template
    // keeps a surface from passing against its own depth: a recorded 0.5 becomes 0.4999995, so 0.5
    // is dropped and 0.49 stays.
    if (mOITLastDepthTexture != 0) defines += "#define DEPTH_PEEL 1\n";
    // Decided by the caller, not by a member. Without it the shader writes the layer's colour and
    // alpha as they are, and neither the blend functions nor the picture beneath take part.
    if (hasPrevious) defines += "#define HAS_PREVIOUS 1\n";
    // The number itself matters here, as the template compares it: 1 multiplies by the matte's
    // alpha, 2 by its inverse, 3 by luma times alpha, any other by the inverse of that. With matte
    // alpha 0.8 and matteAlpha 0.5, type 1 leaves 0.4 of the coverage and type 2 leaves 0.6.
    // Renumbering the enum would change the picture.
    if (mMatteType != TrackMatteNone) defines += "#define MATTE_TYPE " + std::to_string(static_cast<int>(mMatteType)) + "\n";
    // The source is then read at the fragment's place on the screen instead of at the quad's own
    // texture coordinates.
    if (mUseScreenTexture) defines += "#define SCREEN_TEXTURE 1\n";
    // Makes the fragment shader divide by w, which perspective needs, and discard transparent
    // fragments so that they leave no depth behind. vertexSource() sets the same switch by the
    // same test, and the two must agree.
    if (layerIs3D()) defines += "#define LAYER_3D 1\n";
    // Matters just where there is a picture beneath. With full coverage, opacity 0.5 and a picture
    // alpha of 0.2, a final adjustment layer covers 0.5 of what lies below, an ordinary layer 0.1.
    if (layerIsAdjustment()) defines += "#define ADJUSTMENT 1\n";
    // Applies the layer's opacity in the shader and writes the mixed alpha. Otherwise the opacity
    // uniform is left out of the result, and the mixed colour goes out with the layer's own alpha.
    if (mDrawAsFinal) defines += "#define DRAW_AS_FINAL 1\n";
    // Swaps the source sampler for a plain colour. ReadTexture is still needed, as a matte is
    // sampled through it.
    if (mSolid) defines += "#define SOLID_SOURCE 1\n";
    return defines;
}

// LAYER_3D is the one switch this template knows; it adds the camera matrix. The flip_source
// uniform must not be 0: a positive value keeps y, a negative one gives 1 - y (0.25 becomes 0.75),
// but 0 would send every y to 1.
std::string CompositeRenderPass::vertexSource() const {
    return ShaderTemplate::fill(kVertexTemplate, {{"DEFINES", layerIs3D() ? "#define LAYER_3D 1" : ""}});
}

// Assembles the text in two steps, the sampling function first and then the whole shader around
// it.
std::string CompositeRenderPass::fragmentSource(bool hasPrevious) const {
    int mode = static_cast<int>(mResampleMode);
    // The mode indexes a table of four, so a value outside it falls back to the plain texture
    // read.
    if (mode < 0 || mode > 3) mode = 0;
    // Modes 2 and 3 share one body and differ in the ResampleWeight placed before it; the first
    // two have no such placeholder. The body divides by the summed weights because they don't add
    // up to 1: exactly on a texel, mode 3 gives 0.28125 + 0.75 + 0.28125 + 0 = 1.3125 along one
    // axis.
    std::string readTexture = ShaderTemplate::fill(kReadTexture[mode], {{"BICUBIC", kBicubic}});
    // The blend functions are handed over even without a previous picture; the template's
    // HAS_PREVIOUS switch then drops them.
    return ShaderTemplate::fill(kFragmentTemplate,
                                {{"DEFINES", shaderDefines(hasPrevious)},
                                 {"READ_TEXTURE", readTexture},
                                 {"BLEND_FUNCTIONS", BlendModes::GetBlendDefineStr(mBlendMode)},
                                 {"BLENDED", blendedColour(mBlendMode)}});
}

} // namespace Core
} // namespace ZKVideoEngine
