/*
 * Redraws the layer as wavy ink lines that grow denser where the picture is darker. The fragment
 * text has one slot, which sets() fills with six GLSL statements made from the kSets table, so the
 * number and look of the line sets are fixed when the shader is built. Each frame,
 * prepareForFrame() reads the animated parameters into plain members, and setUniforms() then turns
 * those members into uniforms.
 */
#include "effects/stylized/MoneyFilter.h"

#include "core/Log.h"
#include "engine/gl/GLShader.h"
#include "engine/render/ShaderTemplate.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace ZKVideoEngine {
namespace Core {

namespace {

// Saturation and value are cut to sixths before the brightness is taken, so a value of 0.9 becomes
// 5/6 and tones change in steps. lines() is 0 on a line and 1 between lines, which repeat every 6
// pixels. Paper is opaque white or, when hidden, fully transparent but still in the ink's colour.
const char kFragment[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
uniform vec2 viewPort;
uniform float threshold;
uniform vec2 origin;
uniform float bgAlpha;
uniform float layerAlpha;
uniform float waveWidth;
uniform float waveHeight;
uniform vec4 bgColor;
vec3 rgb2hsv(vec3 c) {
    vec4 K = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = mix(vec4(c.bg, K.wz), vec4(c.gb, K.xy), step(c.b, c.g));
    vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
    float d = q.x - min(q.w, q.y);
    float e = 1.0e-10;
    return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + e)), d / (q.x + e), q.x);
}
vec3 hsv2rgb(vec3 c) {
    vec4 K = vec4(1.0, 2.0 / 3.0, 1.0 / 3.0, 3.0);
    vec3 p = abs(fract(c.xxx + K.xyz) * 6.0 - K.www);
    return c.z * mix(K.xxx, clamp(p - K.xxx, 0.0, 1.0), c.y);
}
float lines(vec2 pos, float angle, float t) {
    float a = radians(angle);
    vec2 p = vec2(pos.x * cos(a) - pos.y * sin(a), pos.x * sin(a) + pos.y * cos(a));
    return smoothstep(t / 2.0 - 0.5, t / 2.0 + 0.5, abs(mod(p.y - sin(p.x / waveWidth) * waveHeight, 6.0) - t));
}
void main() {
    vec2 pos = textureCoords * viewPort - origin;
    vec4 c = texture2D(texture, textureCoords);
    vec4 sc = mix(bgColor, vec4(c.rgb, 1.0), layerAlpha);
    vec3 hsv = rgb2hsv(c.rgb);
    hsv.yz = floor(hsv.yz * 6.0) / 6.0;
    float brightness = dot(hsv2rgb(hsv), vec3(0.2125, 0.7154, 0.0721));
    vec4 bg = mix(vec4(sc.rgb, 0.0), vec4(1.0), bgAlpha);
    vec4 o = bg;
    {{SETS}}
    gl_FragColor = vec4(o.rgb, o.a * c.a);
})";

struct LineSet {
    // A higher level needs a darker pixel; fade is the share of paper mixed into the ink, so 0.9
    // is faint and 0 is full ink.
    float angle, level, fade, thickness;
};
// At threshold 0.5 the first set is drawn up to brightness 1 - 0.505 = 0.495 and the last only up
// to 0.095, so dark pixels collect all six. At threshold 0 every limit is -0.01 and no line
// appears. Later rows are drawn over earlier ones.
const LineSet kSets[6] = {{-45, 0, 0.9f, 0.5f}, {0, 0.3f, 0.3f, 1}, {0, 0.5f, 0.3f, 1.8f},
                          {90, 0.6f, 0.2f, 3},  {90, 0.7f, 0, 4},   {0, 0.8f, 0, 5}};

std::string sets() {
    std::string out;
    for (const LineSet& s : kSets) {
        char line[256];
        // %.6f always writes a decimal point, so a thickness of 3 becomes the float literal
        // 3.000000 and not an integer, which GLSL ES would refuse here.
        std::snprintf(line, sizeof line,
                      "if (brightness <= 1.0 - mix(1.01, %.6f, threshold)) o = mix(mix(sc, bg, %.6f), o, "
                      "lines(pos, %.6f, %.6f));\n    ",
                      s.level, s.fade, s.angle, s.thickness);
        out += line;
    }
    return out;
}

} // namespace

MoneyFilter::MoneyFilter(RenderLayer* layer) : GeneralFullScreenEffect(layer) {}

MoneyFilter::MoneyFilter(const MoneyFilter& other)
    : GeneralFullScreenEffect(other),
      mWaveWidth(other.mWaveWidth),
      mWaveHeight(other.mWaveHeight),
      mThreshold(other.mThreshold),
      mBackground(other.mBackground),
      mLayerColour(other.mLayerColour),
      mOrigin(other.mOrigin),
      mHideBackground(other.mHideBackground) {
    // The parameter pointers are not taken from the other effect but looked up again through this
    // one.
    loadParams();
}

MoneyFilter::~MoneyFilter() = default;

void MoneyFilter::loadFromJson(const rapidjson::Value& value, Config* config) {
    GeneralEffectBase::loadFromJson(value, config);
    loadParams();
}

void MoneyFilter::loadParams() {
    // Slots follow the parameter numbers 1 to 7, and slot 0 stays null.
    for (int i = 1; i < 8; ++i) mParams[i] = paramForIndex(i);
}

void MoneyFilter::prepareForFrame(const TimeUnit& time) {
    const long f = paramFrame(time);
    GeneralEffectParam1::LoadParamValueForFrame(mParams[1], f, &mWaveWidth, false);
    GeneralEffectParam1::LoadParamValueForFrame(mParams[2], f, &mWaveHeight, false);
    GeneralEffectParam1::LoadParamValueForFrame(mParams[3], f, &mThreshold, true);
    GeneralEffectParam1::LoadParamValueForFrame(mParams[4], f, &mBackground);
    GeneralEffectParam1::LoadParamValueForFrame(mParams[5], f, &mLayerColour);
    GeneralEffectParam1::LoadParamValueForFrame(mParams[6], f, &mOrigin);
    GeneralEffectParam1::LoadParamValueForFrame(mParams[7], f, &mHideBackground);
    RenderEffect::prepareForFrame(time);
}

std::string MoneyFilter::fragmentShader() const {
    static const std::string kSetsText = sets();
    return ShaderTemplate::fill(kFragment, {{"SETS", kSetsText}});
}

void MoneyFilter::setUniforms(GLShader& shader, GLTexture) {
    // Testing for "not at least 1" also catches NaN. A negative width of a pixel or more is kept
    // and only mirrors the wave.
    float width = scaled(mWaveWidth);
    // The wave width divides: a wave narrower than a pixel is one pixel wide.
    if (!(std::fabs(width) >= 1) || !std::isfinite(width)) {
        if (!mLogged) androidLogW("VE_Money_Filter: wave width %g cannot be drawn; one pixel is used", width);
        mLogged = true;
        width = 1;
    }
    const Vec2 view = viewSize();
    shader.setUniform2f("viewPort", view.x, view.y);
    shader.setUniform1f("threshold", mThreshold);
    shader.setUniform2f("origin", mOrigin.x, mOrigin.y);
    shader.setUniform1f("bgAlpha", mHideBackground ? 0.0f : 1.0f);
    shader.setUniform1f("layerAlpha", mLayerColour ? 1.0f : 0.0f);
    shader.setUniform1f("waveWidth", width);
    shader.setUniform1f("waveHeight", scaled(mWaveHeight));
    shader.setUniform4f("bgColor", mBackground);
}

} // namespace Core
} // namespace ZKVideoEngine
