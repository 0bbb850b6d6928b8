/*
 * Redraws a layer with its pixels read from places shifted, turned and scaled by a grey map, which
 * is either random soft cells made in the shader or the picture of another layer. prepareForFrame
 * samples the parameters into mSettings and settles mBuiltMode, which is written into the shader
 * text, so a change of mode marks the program stale. For a layer map, extraTextures finds the
 * texture and notes in mMapFlipped how it lies; setUniforms reads that flag, so it has to come
 * later in the draw. generateSourceTime works on its own copies and leaves mSettings alone.
 */
#include "effects/stylized/DisplacementMap.h"

#include "core/Log.h"
#include "engine/gl/GLShader.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderManager.h"
#include "engine/render/ShaderTemplate.h"

#include <algorithm>
#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

// (x, y) has its origin at the top left of the picture.
const char kFragment[] = R"(#define MAP_MODE {{MODE}}
varying vec2 textureCoords;
uniform sampler2D texture;
uniform lowp float flip;
uniform vec2 viewPort;
#if MAP_MODE == 1
uniform sampler2D mapTexture;
uniform float m_flip;
uniform int mapChannel;
#else
uniform vec2 columnsRows;
uniform vec2 patternOffset;
uniform float patternRotation;
uniform float patternBlur;
uniform vec2 patternRandom;
uniform float patternRandomSeed;
uniform float colorRandomSeed;
float hash1(vec2 q) {
    return fract(sin(dot(q, vec2(127.1, 311.7))) * 43758.5453);
}
vec3 hash3(vec2 q) {
    return fract(sin(vec3(dot(q, vec2(127.1, 311.7)), dot(q, vec2(269.5, 183.3)), dot(q, vec2(419.2, 371.9)))) *
                 43758.5453);
}
#endif
uniform float mapGamma;
uniform float invertMap;
uniform float showMap;
uniform float reflect;
uniform vec2 displaceOffset;
uniform vec2 displaceCenter;
uniform vec2 displaceScale;
uniform float displaceRotation;
uniform float displaceAlpha;
uniform int edgeType;
uniform float chromaticAberration;
float mapValue(vec2 xy) {
#if MAP_MODE == 1
    vec2 uv = vec2(xy.x, 1.0 - xy.y);
    vec4 m = texture2D(mapTexture, vec2(uv.x, m_flip < 0.0 ? 1.0 - uv.y : uv.y));
    if (mapChannel == 1) return m.r;
    if (mapChannel == 2) return m.g;
    if (mapChannel == 3) return m.b;
    if (mapChannel == 4) return m.a;
    return dot(m.rgb, vec3(0.2125, 0.7154, 0.0721));
#else
    float r = patternRotation;
    vec2 p = mat2(cos(r), -sin(r), sin(r), cos(r)) * ((xy - 0.5) * viewPort) - patternOffset * viewPort;
    vec2 cell = viewPort / columnsRows;
    vec2 i = floor(p / cell);
    vec2 f = fract(p / cell);
    float k = 1.0 + 63.0 * pow(1.0 - patternBlur, 6.0);
    float A = 0.0;
    float B = 0.0;
    for (int gy = -2; gy <= 2; ++gy) {
        for (int gx = -2; gx <= 2; ++gx) {
            vec2 g = vec2(float(gx), float(gy));
            vec3 o = hash3(i + g + vec2(patternRandomSeed)) * vec3(patternRandom, 1.0);
            vec2 d = g - f + o.xy;
            float w = pow(1.0 - smoothstep(0.0, 1.414, length(d)), k);
            A += hash1(i + g + vec2(colorRandomSeed)) * w;
            B += w;
        }
    }
    return B > 0.0 ? A / B : 0.0;
#endif
}
vec4 displaced(vec2 P, float s, float t) {
    float R = displaceRotation * s;
    vec2 k = vec2(1.0) - (displaceScale - vec2(1.0)) * s;
    vec2 q = mat2(cos(R) * k.x, -sin(R) * k.y, sin(R) * k.x, cos(R) * k.y) * P;
    q = (q - displaceOffset * s * viewPort) / viewPort + displaceCenter;
    if (edgeType == 1) {
        q = abs(fract(q));
    } else if (edgeType == 2) {
        vec2 f = fract(q);
        q = mix(f, 1.0 - f, mod(floor(q), 2.0));
    }
    vec4 c = texture2D(texture, vec2(q.x, flip < 0.0 ? q.y : 1.0 - q.y));
    c.a = c.a + displaceAlpha * t;
    if (edgeType == 0) c.a *= step(0.0, q.x) * step(q.x, 0.9999999) * step(0.0, q.y) * step(q.y, 0.9999999);
    return c;
}
void main() {
    vec2 xy = vec2(gl_FragCoord.x / viewPort.x, 1.0 - gl_FragCoord.y / viewPort.y);
    float m = pow(max(mapValue(xy), 0.0), mapGamma);
    m = mix(m, 1.0 - m, invertMap);
    float a = mix(m, (m - 0.5) * 2.0, reflect);
    vec2 P = (xy - displaceCenter) * viewPort;
    vec4 g = displaced(P, a, a);
    vec4 result = vec4(displaced(P, a - chromaticAberration, a).r, g.g, displaced(P, a + chromaticAberration, a).b, g.a);
    gl_FragColor = mix(result, vec4(m, m, m, 1.0), showMap);
})";

// Keeps a cell count within 1 .. kMaxCells: 0 becomes 1 and 5000 becomes 4096. The lower limit
// matters because the shader divides the view size by the counts. mSettings keeps the unclamped
// numbers, so columns() and rows() may return values outside the range.
int clampCells(int n) {
    return std::min(std::max(n, 1), DisplacementMap::kMaxCells);
}

} // namespace

DisplacementMap::DisplacementMap(RenderLayer* layer) : GeneralFullScreenEffect(layer) {}

DisplacementMap::DisplacementMap(const DisplacementMap& other)
    : GeneralFullScreenEffect(other), mSettings(other.mSettings), mBuiltMode(other.mBuiltMode) {
    // The parameter pointers are looked up again on the new object instead of being taken from the
    // other one, so that they are this object's own. The logging flags are not copied either, so a
    // copy may log its own warnings.
    loadParams();
}

DisplacementMap::~DisplacementMap() = default;

void DisplacementMap::loadFromJson(const rapidjson::Value& value, Config* config) {
    // The base has to load first: loadParams looks up what it has read, and in the reverse order
    // mParams would keep the pointers from before the load.
    GeneralEffectBase::loadFromJson(value, config);
    loadParams();
}

void DisplacementMap::loadParams() {
    // kParamCount is one more than the highest index used here, 34. Indices that no code reads are
    // cached as well, which keeps the parameter's number and its place in the array the same.
    for (int i = 0; i < kParamCount; ++i) mParams[i] = paramForIndex(i);
}

void DisplacementMap::prepareForFrame(const TimeUnit& time) {
    const long f = paramFrame(time);
    GeneralEffectParam1::LoadParamValueForFrame(param(2), f, &mSettings.mapMode, true);
    // Just the chosen map's own parameters are sampled. Those of the other mode keep the values of
    // the last frame that used them, so they must not be taken as current.
    if (mSettings.mapMode == Layer) {
        GeneralEffectParam1::LoadParamValueForFrame(param(16), f, &mSettings.mapLayerId);
        GeneralEffectParam1::LoadParamValueForFrame(param(17), f, &mSettings.mapChannel, true);
    } else if (mSettings.mapMode == Cells) {
        GeneralEffectParam1::LoadParamValueForFrame(param(4), f, &mSettings.columns, false);
        GeneralEffectParam1::LoadParamValueForFrame(param(5), f, &mSettings.rows, false);
        GeneralEffectParam1::LoadParamValueForFrame(param(6), f, &mSettings.patternOffset.x, true);
        GeneralEffectParam1::LoadParamValueForFrame(param(7), f, &mSettings.patternOffset.y, true);
        GeneralEffectParam1::LoadParamValueForFrame(param(8), f, &mSettings.patternRotation, false);
        GeneralEffectParam1::LoadParamValueForFrame(param(9), f, &mSettings.patternBlur, true);
        GeneralEffectParam1::LoadParamValueForFrame(param(10), f, &mSettings.patternRandom.x, true);
        GeneralEffectParam1::LoadParamValueForFrame(param(11), f, &mSettings.patternRandom.y, true);
        GeneralEffectParam1::LoadParamValueForFrame(param(12), f, &mSettings.patternSeed, false);
        GeneralEffectParam1::LoadParamValueForFrame(param(13), f, &mSettings.colorSeed, false);
        // Warns once for the life of the object, as an animated count could otherwise log on every
        // frame. The clamping itself is done again in setUniforms.
        if ((clampCells(mSettings.columns) != mSettings.columns || clampCells(mSettings.rows) != mSettings.rows) && !mLoggedGrid) {
            androidLogW("VE_Displacement_Map: a grid of %d x %d cells is outside 1 .. %d; clamped", mSettings.columns, mSettings.rows,
                        kMaxCells);
            mLoggedGrid = true;
        }
    }
    GeneralEffectParam1::LoadParamValueForFrame(param(19), f, &mSettings.mapGamma, false);
    GeneralEffectParam1::LoadParamValueForFrame(param(20), f, &mSettings.invertMap);
    GeneralEffectParam1::LoadParamValueForFrame(param(21), f, &mSettings.showMap);
    GeneralEffectParam1::LoadParamValueForFrame(param(24), f, &mSettings.reflect);
    GeneralEffectParam1::LoadParamValueForFrame(param(25), f, &mSettings.displaceOffset.x, true);
    GeneralEffectParam1::LoadParamValueForFrame(param(26), f, &mSettings.displaceOffset.y, true);
    GeneralEffectParam1::LoadParamValueForFrame(param(27), f, &mSettings.displaceCenter.x, true);
    GeneralEffectParam1::LoadParamValueForFrame(param(28), f, &mSettings.displaceCenter.y, true);
    GeneralEffectParam1::LoadParamValueForFrame(param(29), f, &mSettings.displaceScale.x, true);
    GeneralEffectParam1::LoadParamValueForFrame(param(30), f, &mSettings.displaceScale.y, true);
    GeneralEffectParam1::LoadParamValueForFrame(param(31), f, &mSettings.displaceRotation, false);
    GeneralEffectParam1::LoadParamValueForFrame(param(32), f, &mSettings.displaceAlpha, true);
    GeneralEffectParam1::LoadParamValueForFrame(param(33), f, &mSettings.edgeType, true);
    GeneralEffectParam1::LoadParamValueForFrame(param(34), f, &mSettings.chromatic, true);

    // One program per mode, rebuilt when the mode changes.
    const int mode = mSettings.mapMode == Cells || mSettings.mapMode == Layer ? mSettings.mapMode : -1;
    // Logs when the unknown mode differs from the one logged last, so a run of frames with the
    // same bad value gives one line.
    if (mode < 0 && mLoggedMode != mSettings.mapMode) {
        androidLogW("VE_Displacement_Map: map mode %d is not known; the picture is drawn as it is", mSettings.mapMode + 1);
        mLoggedMode = mSettings.mapMode;
    }
    // mBuiltMode follows the shader text, not the parameter: two different unknown modes both give
    // -1 and cause no rebuild between them.
    if (mode != mBuiltMode) {
        mBuiltMode = mode;
        markShaderStale();
    }
    RenderEffect::prepareForFrame(time);
}

void DisplacementMap::generateSourceTime(const TimeUnit& time, std::map<std::string, std::vector<double>>& times) {
    // The time asked about may not be the one prepared last, so mode and layer id are sampled
    // again. They start from mSettings, and the results stay local so that asking for times cannot
    // disturb the frame being drawn.
    int mode = mSettings.mapMode;
    GeneralEffectParam1::LoadParamValueForFrame(param(2), paramFrame(time), &mode, true);
    if (mode != Layer) return;
    std::string id = mSettings.mapLayerId;
    GeneralEffectParam1::LoadParamValueForFrame(param(16), paramFrame(time), &id);
    RenderAVLayer* layer = dynamic_cast<RenderAVLayer*>(getLayerFromParam(id, time));
    // Nothing is added when the id finds no audio-visual layer, or when it finds the effect's own
    // layer, which is recognised by its layer id.
    if (!layer || (parent() && layer->layerID() == parent()->layerID())) return;
    layer->generateSourceTime(time, times);
}

// Falls back to the default texture for a standalone effect, an id that finds no layer, a layer of
// another kind and a source without a texture. Without a renderer the fallback is an empty
// GLTexture.
GLTexture DisplacementMap::mapTexture(GLTexture input, const TimeUnit& time) {
    RenderManager* renderer = manager();
    GLTexture empty = renderer ? renderer->defaultTexture() : GLTexture();
    if (isStandalone() || !parent()) return empty;
    RenderLayer* layer = getLayerFromParam(mSettings.mapLayerId, time);
    if (!layer) return empty;
    // An adjustment layer that names itself as the map uses the picture handed to the effect, not
    // a source picture of its own.
    if (layer == parent() && parent()->isAdjustmentLayer()) return input;
    RenderAVLayer* av = dynamic_cast<RenderAVLayer*>(layer);
    if (!av) return empty;
    // The map layer shows its own picture at this time, before its effects.
    if (layer != parent()) av->prepareForFrame(time);
    GLTexture map = av->getPureSourceTexture();
    return map.id != 0 ? map : empty;
}

PassTextures DisplacementMap::extraTextures(GLTexture input, const TimeUnit& time) {
    // Tests the built mode because the mapTexture sampler is declared just in the program made for
    // Layer.
    if (mBuiltMode != Layer) return {};
    const GLTexture map = mapTexture(input, time);
    // Kept for setUniforms, which does not receive the map texture and needs to know which way up
    // it lies.
    mMapFlipped = map.flipped;
    return {{"mapTexture", map.id}};
}

std::string DisplacementMap::fragmentShader() const {
    if (mBuiltMode < 0) return std::string();
    return ShaderTemplate::fill(kFragment, {{"MODE", std::to_string(mBuiltMode)}});
}

void DisplacementMap::setUniforms(GLShader& shader, GLTexture) {
    const float kRadians = 0.017453292f;
    // The two branches match the shader's MAP_MODE blocks: each sets uniforms that the other
    // program does not declare.
    if (mBuiltMode == Layer) {
        shader.setUniform1f("m_flip", mMapFlipped ? -1.0f : 1.0f);
        shader.setUniform1i("mapChannel", mSettings.mapChannel);
    } else {
        // With 30 columns on a view 1920 pixels wide, a cell is 64 pixels across.
        shader.setUniform2f("columnsRows", float(clampCells(mSettings.columns)), float(clampCells(mSettings.rows)));
        shader.setUniform2f("patternOffset", mSettings.patternOffset);
        shader.setUniform1f("patternRotation", mSettings.patternRotation * kRadians);
        // The shader raises 1 - blur to the 6th power to get the sharpness of the cells: blur 0
        // gives the exponent 64 and nearly hard edges, 0.5 about 1.98, and 1 gives 1. A blur above
        // 1 would hand pow a negative base, which GLSL leaves undefined.
        shader.setUniform1f("patternBlur", std::min(std::max(mSettings.patternBlur, 0.0f), 1.0f));
        shader.setUniform2f("patternRandom", mSettings.patternRandom);
        // The seed is added to the cell's whole-number coordinates before hashing: 2500 moves them
        // by 0.25. This seed changes where the cell points lie, the next one their grey values.
        shader.setUniform1f("patternRandomSeed", mSettings.patternSeed / 10000.0f);
        shader.setUniform1f("colorRandomSeed", mSettings.colorSeed / 10000.0f);
    }
    shader.setUniform1f("mapGamma", mSettings.mapGamma);
    shader.setUniform1f("invertMap", mSettings.invertMap ? 1.0f : 0.0f);
    shader.setUniform1f("showMap", mSettings.showMap ? 1.0f : 0.0f);
    // With reflect the map value is spread over -1 .. 1, so mid grey leaves a pixel in place: 0.25
    // becomes -0.5 and 0.5 becomes 0. Without it 0.25 stays 0.25 and black is the resting value.
    shader.setUniform1f("reflect", mSettings.reflect ? 1.0f : 0.0f);
    // A fraction of the view, scaled by the map value: 0.1 at full strength reads a tenth of the
    // view away, before it.
    shader.setUniform2f("displaceOffset", mSettings.displaceOffset);
    shader.setUniform2f("displaceCenter", mSettings.displaceCenter);
    // The shader scales the reading position by 1 - (scale - 1) * strength. A scale of 1.5 at
    // strength 1 gives 0.5, so the pixel is read half as far from the centre and the picture looks
    // twice as large there.
    shader.setUniform2f("displaceScale", mSettings.displaceScale);
    shader.setUniform1f("displaceRotation", mSettings.displaceRotation * kRadians);
    shader.setUniform1f("displaceAlpha", mSettings.displaceAlpha);
    // For a reading position of 1.25, type 1 repeats the picture and reads 0.25, type 2 mirrors it
    // and reads 0.75, and type 0 makes the pixel transparent.
    shader.setUniform1i("edgeType", mSettings.edgeType);
    // Red is displaced by the map value less this amount and blue by the value plus it: a setting
    // of 0.5 at value 0.4 gives 0.35 for red, 0.4 for green and 0.45 for blue.
    shader.setUniform1f("chromaticAberration", mSettings.chromatic * 0.1f);
    const Vec2 view = viewSize();
    shader.setUniform2f("viewPort", view.x, view.y);
}

} // namespace Core
} // namespace ZKVideoEngine
