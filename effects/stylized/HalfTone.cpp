/*
 * Draws the layer as a grid of dots sized by the picture's brightness or by one colour channel.
 * loadParams caches pointers to the indexed parameters, prepareForFrame reads them into members
 * for the current frame, and setUniforms passes those to a fixed shader in preview pixels. A
 * parameter that is absent leaves its member at the default or the copied value.
 */
#include "effects/stylized/HalfTone.h"

#include "core/Log.h"
#include "engine/gl/GLShader.h"

#include <algorithm>
#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

// coverage turns a pixel into grid space, finds its cell centre (size 10 at 23 gives 25) and turns
// that back by multiplying from the other side. It is 0 inside a dot and 1 outside. A weight of
// 0.9 gives a radius of 10 * 0.9 * 0.6 = 5.4, more than half a cell, so main also tests the four
// neighbouring cells and keeps the minimum. A weight of exactly 1 draws no dot; with invert off,
// that is a transparent or black centre.
const char kFragment[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
uniform vec2 viewPort;
uniform float size;
uniform float bgAlpha;
uniform int affectType;
uniform float affectRange;
uniform float invertAffect;
uniform vec2 origin;
uniform vec4 foreground;
uniform vec4 background;
uniform float rotation;
float affect(vec4 c) {
    if (affectType == 1) return c.r * c.a;
    if (affectType == 2) return c.g * c.a;
    if (affectType == 3) return c.b * c.a;
    return dot(vec3(0.2125, 0.7154, 0.0721), c.rgb) * c.a;
}
float weight(vec4 c) {
    float a = affect(c);
    float w = mix(1.0 - a, a, invertAffect);
    if (w < affectRange || w == 1.0) w = 0.0;
    return w * (1.0 - affectRange);
}
float coverage(vec2 pos, vec2 offset) {
    mat2 M = mat2(cos(rotation), -sin(rotation), sin(rotation), cos(rotation));
    vec2 mp = M * pos;
    vec2 cs = mp - mod(mp, size) + size / 2.0;
    vec2 centre = (cs + offset) * M;
    float d = weight(texture2D(texture, (centre + origin) / viewPort)) * size * 0.6;
    return d < 0.5 ? 1.0 : smoothstep(d - 0.5, d + 0.5, length(centre - pos));
}
void main() {
    vec2 pos = textureCoords * viewPort - origin;
    float alpha = coverage(pos, vec2(0.0));
    alpha = min(alpha, coverage(pos, vec2(-size, 0.0)));
    alpha = min(alpha, coverage(pos, vec2(size, 0.0)));
    alpha = min(alpha, coverage(pos, vec2(0.0, -size)));
    alpha = min(alpha, coverage(pos, vec2(0.0, size)));
    vec4 colour = mix(foreground, mix(foreground, background, alpha), bgAlpha);
    gl_FragColor = vec4(colour.rgb, mix(1.0 - alpha, 1.0, bgAlpha));
})";

} // namespace

HalfTone::HalfTone(RenderLayer* layer) : GeneralFullScreenEffect(layer) {}

HalfTone::HalfTone(const HalfTone& other)
    : GeneralFullScreenEffect(other),
      mCellSize(other.mCellSize),
      mRotation(other.mRotation),
      mOrigin(other.mOrigin),
      mForeground(other.mForeground),
      mBackground(other.mBackground),
      mHideBackground(other.mHideBackground),
      mAffectType(other.mAffectType),
      mAffectRange(other.mAffectRange),
      mInvert(other.mInvert) {
    // Looked up again through this object, since pointers taken from other would refer to the
    // parameters of other.
    loadParams();
}

HalfTone::~HalfTone() = default;

void HalfTone::loadFromJson(const rapidjson::Value& value, Config* config) {
    GeneralEffectBase::loadFromJson(value, config);
    loadParams();
}

void HalfTone::loadParams() {
    // Slot numbers match parameter indices, so slot 0 stays null.
    for (int i = 1; i < 10; ++i) mParams[i] = paramForIndex(i);
}

void HalfTone::prepareForFrame(const TimeUnit& time) {
    const long f = paramFrame(time);
    GeneralEffectParam1::LoadParamValueForFrame(mParams[1], f, &mCellSize, false);
    GeneralEffectParam1::LoadParamValueForFrame(mParams[2], f, &mRotation, false);
    GeneralEffectParam1::LoadParamValueForFrame(mParams[3], f, &mOrigin);
    GeneralEffectParam1::LoadParamValueForFrame(mParams[4], f, &mForeground);
    GeneralEffectParam1::LoadParamValueForFrame(mParams[5], f, &mBackground);
    GeneralEffectParam1::LoadParamValueForFrame(mParams[6], f, &mHideBackground);
    // Without this test an absent parameter would leave type at 0, which counts as unknown and
    // would be logged.
    if (mParams[7]) {
        float type = 0;
        GeneralEffectParam1::LoadParamValueForFrame(mParams[7], f, &type, false);
        // The pop-up counts from 1: 3.7 becomes 2.7 and is cut to 2, blue's neighbour green, while
        // 5 becomes 4 and is refused as -1.
        const float t = std::trunc(type - 1);
        mAffectType = t >= 0 && t <= 3 ? static_cast<int>(t) : -1;
        if (mAffectType < 0 && !mLoggedType) {
            androidLogW("VE_Half_Tone: affect type %g is not known; luminance is used", type);
            mLoggedType = true;
        }
    }
    GeneralEffectParam1::LoadParamValueForFrame(mParams[8], f, &mAffectRange, true);
    GeneralEffectParam1::LoadParamValueForFrame(mParams[9], f, &mInvert);
    RenderEffect::prepareForFrame(time);
}

std::string HalfTone::fragmentShader() const {
    return kFragment;
}

void HalfTone::setUniforms(GLShader& shader, GLTexture) {
    float size = scaled(mCellSize);
    // The cell size divides: a cell below one pixel is drawn one pixel wide.
    const bool badSize = !(size >= 1) || !std::isfinite(size);
    const bool badType = mAffectType < 0;
    if (badSize && !mLogged) {
        androidLogW("VE_Half_Tone: cell size %g cannot be drawn; one pixel is used", size);
        mLogged = true;
    }
    // Positive infinity becomes one huge cell; NaN, negative infinity and sizes below 1 become one
    // pixel.
    if (badSize) size = std::isinf(size) && size > 0 ? 1e6f : 1;
    const Vec2 view = viewSize();
    const Vec2 origin = scaled(mOrigin);
    shader.setUniform2f("viewPort", view.x, view.y);
    shader.setUniform1f("size", size);
    shader.setUniform1f("bgAlpha", mHideBackground ? 0.0f : 1.0f);
    shader.setUniform1i("affectType", badType ? 0 : mAffectType);
    // The shader takes a threshold, the reverse of the range: 100 percent gives 0 and keeps the
    // weights unscaled, while 75 percent gives 0.25, which drops weights below 0.25 and multiplies
    // the rest by 0.75.
    shader.setUniform1f("affectRange", 1 - mAffectRange);
    shader.setUniform1f("invertAffect", mInvert ? 1.0f : 0.0f);
    shader.setUniform2f("origin", origin.x, origin.y);
    shader.setUniform4f("foreground", mForeground);
    shader.setUniform4f("background", mBackground);
    shader.setUniform1f("rotation", mRotation * 0.017453292f);
}

} // namespace Core
} // namespace ZKVideoEngine
