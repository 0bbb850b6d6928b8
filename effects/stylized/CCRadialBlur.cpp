#include "effects/stylized/CCRadialBlur.h"

#include "core/Log.h"
#include "engine/gl/GLShader.h"
#include "engine/render/ShaderTemplate.h"

#include <algorithm>
#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

// pos is the pixel in y-down pixels of the picture; samples outside it are
// transparent black, so blurs fade at the edges.
const char kFragment[] = R"(#define MAX_SAMPLES {{MAX_SAMPLES}}
varying vec2 textureCoords;
uniform sampler2D texture;
uniform lowp float flip;
uniform vec2 texSize;
uniform vec2 center;
uniform float blur;
uniform float quality;
vec4 readTexture(vec2 p) {
    vec2 uv = vec2(p.x / texSize.x, 1.0 - p.y / texSize.y);
    float inside = step(0.0, uv.x) * step(uv.x, 0.9999999) * step(0.0, uv.y) * step(uv.y, 0.9999999);
    return texture2D(texture, vec2(uv.x, flip < 0.0 ? 1.0 - uv.y : uv.y)) * inside;
}
vec2 rotate(vec2 v, float a) {
    return vec2(v.x * cos(a) - v.y * sin(a), v.x * sin(a) + v.y * cos(a));
}
vec3 colour;
float alpha;
float samples;
float samplesA;
void add(vec4 s, float weight) {
    colour += s.rgb * s.a * weight;
    alpha += s.a * weight;
    samples += s.a * weight;
    samplesA += weight;
}
void main() {
    vec2 pos = vec2(gl_FragCoord.x, texSize.y - gl_FragCoord.y);
    vec4 c0 = readTexture(pos);
    float stepLength = 1.0 / pow(quality, 1.5);
    colour = c0.rgb * c0.a;
    alpha = c0.a;
    samples = c0.a;
    samplesA = 1.0;
{{BODY}}
    gl_FragColor = vec4(samples > 0.0 ? colour / samples : vec3(0.0), alpha / samplesA);
})";

// Zoom: along the line from the pixel to the centre.
const char kZoom[] = R"(    float strength = abs(blur) / {{DIVISOR}};
    vec2 dir = pos - center;
    float len = length(dir) * strength;
    stepLength = max(min(stepLength, len), len / float(MAX_SAMPLES));
    for (int k = 0; k < MAX_SAMPLES; ++k) {
        float i = 1.0 + float(k) * stepLength;
        if (i > len) break;
        {{SAMPLES}}
    })";

// Rotation: along the circle about the centre through the pixel.
const char kRotation[] = R"(    float radial = blur * 0.017453292519943;
    float curve = abs(distance(pos, center) * radial);
    stepLength = max(min(stepLength, curve), curve / float(MAX_SAMPLES));
    for (int k = 0; k < MAX_SAMPLES; ++k) {
        float i = 1.0 + float(k) * stepLength;
        if (i {{LAST}} curve) break;
        {{SAMPLES}}
    })";

std::string body(int type) {
    switch (type) {
    case 1:
        return ShaderTemplate::fill(kZoom, {{"DIVISOR", "200.0"}, {"SAMPLES", "add(readTexture(pos - (i / len) * dir * strength), 1.0);"}});
    case 2:
        return ShaderTemplate::fill(
            kZoom, {{"DIVISOR", "200.0"}, {"SAMPLES", "add(readTexture(pos - (i / len) * dir * strength), 1.0 - i / len);"}});
    case 3:
        return ShaderTemplate::fill(kZoom, {{"DIVISOR", "400.0"},
                                            {"SAMPLES", "add(readTexture(pos - (i / len) * dir * strength), 1.0);\n"
                                                        "        add(readTexture(pos + (i / len) * dir * strength), 1.0);"}});
    case 5:
        return ShaderTemplate::fill(
            kRotation, {{"LAST", ">="}, {"SAMPLES", "add(readTexture(center + rotate(pos - center, radial * i / curve)), 1.0);"}});
    case 6:
        return ShaderTemplate::fill(kRotation,
                                    {{"LAST", ">"},
                                     {"SAMPLES", "add(readTexture(center + rotate(pos - center, radial * i / curve)), 1.0);\n"
                                                 "        add(readTexture(center + rotate(pos - center, -radial * i / curve)), 1.0);"}});
    case 7:
        return ShaderTemplate::fill(
            kRotation,
            {{"LAST", ">="}, {"SAMPLES", "add(readTexture(center + rotate(pos - center, radial * i / curve)), 1.0 - i / curve);"}});
    default:
        return std::string();
    }
}

} // namespace

CCRadialBlur::CCRadialBlur(RenderLayer* layer) : GeneralFullScreenEffect(layer) {}

CCRadialBlur::CCRadialBlur(const CCRadialBlur& other)
    : GeneralFullScreenEffect(other),
      mType(other.mType),
      mAmount(other.mAmount),
      mQuality(other.mQuality),
      mCentre(other.mCentre) {
    loadParams();
}

CCRadialBlur::~CCRadialBlur() = default;

void CCRadialBlur::loadFromJson(const rapidjson::Value& value, Config* config) {
    GeneralEffectBase::loadFromJson(value, config);
    loadParams();
}

void CCRadialBlur::loadParams() {
    for (int i = 0; i < 4; ++i) mParams[i] = paramForIndex(i + 1);
}

void CCRadialBlur::prepareForFrame(const TimeUnit& time) {
    const long frame = paramFrame(time);
    if (mParams[0]) {
        int type = mType;
        GeneralEffectParam1::LoadParamValueForFrame(mParams[0], frame, &type, false);
        if (type != mType) {
            mType = type;
            markShaderStale();
        }
    }
    GeneralEffectParam1::LoadParamValueForFrame(mParams[1], frame, &mAmount, false);
    GeneralEffectParam1::LoadParamValueForFrame(mParams[2], frame, &mQuality, false);
    GeneralEffectParam1::LoadParamValueForFrame(mParams[3], frame, &mCentre);
    // The quality sets the sample spacing: beyond its range the loop would
    // follow the template instead of the picture.
    if (!(mQuality >= kMinQuality && mQuality <= kMaxQuality)) {
        if (mLoggedQuality != mQuality)
            androidLogW("CC Radial Blur: quality %g is outside %g .. %g; clamped", mQuality, kMinQuality, kMaxQuality);
        mLoggedQuality = mQuality;
        mQuality = std::isnan(mQuality) ? kMinQuality : std::min(std::max(mQuality, kMinQuality), kMaxQuality);
    }
    if (!std::isfinite(mAmount)) mAmount = 0;
    RenderEffect::prepareForFrame(time);
}

std::string CCRadialBlur::fragmentShader() const {
    return ShaderTemplate::fill(kFragment, {{"MAX_SAMPLES", std::to_string(kMaxSamples)}, {"BODY", body(mType)}});
}

void CCRadialBlur::setUniforms(GLShader& shader, GLTexture) {
    const Vec2 size = viewSize();
    const Vec2 centre = scaled(contentOffset() + mCentre);
    shader.setUniform2f("texSize", size.x, size.y);
    shader.setUniform2f("center", centre.x, centre.y);
    shader.setUniform1f("blur", -mAmount);
    shader.setUniform1f("quality", mQuality / 100.0f);
}

} // namespace Core
} // namespace ZKVideoEngine
