/*
 * Picks a colour fill for each frame and draws it over the layer's picture with one fragment
 * shader. prepareForFrame reads the parameters, collects the colour stops and places the two
 * points; setUniforms turns that state into uniforms, so it relies on prepareForFrame having run
 * first. Fill type and blend mode are written into the shader text as numbers, so a change of
 * either marks the program stale, while colours, points and radius change without a rebuild. Stops
 * sit in a map sorted by position that holds indices into a separate colour list.
 */
#include "effects/stylized/VEFill.h"

#include "core/Log.h"
#include "engine/gl/GLShader.h"
#include "engine/render/ShaderTemplate.h"

#include <algorithm>
#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

// Points are in pixels of the destination, origin top left. Every divisor is
// guarded: a point on the focal point, a circle that does not reach the ray,
// and a linear start equal to its end all give the first stop.
const char kFragment[] = R"(#define FILL_TYPE {{FILL}}
#define BLEND_MODE {{BLEND}}
varying vec2 textureCoords;
uniform sampler2D texture;
uniform vec2 viewPort;
uniform vec3 ufrag[3];
uniform vec4 ucolors[11];
uniform float ucolorStops[11];
{{OVER}}
float gradientParameter(vec2 pt) {
    vec2 endPoint = ufrag[0].xy;
    vec2 complexPoint = ufrag[1].yz;
    float radius = ufrag[2].x;
#if FILL_TYPE == 1
    vec2 r = complexPoint - endPoint;
    float rr = dot(r, r);
    return rr > 1e-6 ? dot(complexPoint - pt, r) / rr : 0.0;
#elif FILL_TYPE == 2
    vec2 d = endPoint - pt;
    float dl = length(d);
    if (dl < 1e-4) return 0.0;
    vec2 dn = vec2(-d.y, d.x) / dl;
    float c = dot(endPoint - complexPoint, dn);
    float e = dot(endPoint - complexPoint, d) / dl;
    float L = sqrt(max(radius * radius - c * c, 0.0)) + e;
    return L > 1e-4 ? min(1.0, dl / L) : 1.0;
#else
    vec2 s = pt - complexPoint;
    float a = atan(s.y, s.x) * 0.15915494309;
    return clamp(a - floor(a), 0.0, 1.0);
#endif
}
vec3 blendColor(vec3 base, vec3 colour) {
#if BLEND_MODE == 1
    return base * colour;
#elif BLEND_MODE == 2
    return min(base + colour, 1.0);
#elif BLEND_MODE == 3
    return 1.0 - (1.0 - base) * (1.0 - colour);
#elif BLEND_MODE == 4
    return mix(2.0 * base * colour, 1.0 - 2.0 * (1.0 - base) * (1.0 - colour), step(0.5, base));
#else
    return colour;
#endif
}
void main() {
    vec4 base = texture2D(texture, textureCoords);
    vec4 colour = ucolors[0];
#if FILL_TYPE != 0
    vec2 pt = vec2(gl_FragCoord.x, viewPort.y - gl_FragCoord.y);
    float t = gradientParameter(pt);
    float numColors = ufrag[2].y;
    for (int i = 1; i < 11; ++i) {
        if (float(i) >= numColors) break;
        colour = mix(colour, ucolors[i], smoothstep(ucolorStops[i - 1], ucolorStops[i], t));
    }
#endif
    colour.a *= base.a;
#if BLEND_MODE == 5
    gl_FragColor = colour;
#else
    gl_FragColor = over(colour, blendColor(base.rgb, colour.rgb), base, colour.a);
#endif
})";

// The types form the unbroken range 0 to 3, so two comparisons are enough. A type that passes ends
// up in the shader as FILL_TYPE.
bool knownFill(int type) {
    return type >= VEFill::Solid && type <= VEFill::Angular;
}

bool knownBlend(int mode) {
    return mode >= VEFill::Normal && mode <= VEFill::Replace;
}

} // namespace

VEFill::VEFill(RenderLayer* layer) : GeneralFullScreenEffect(layer) {}

// The parameter pointers are not taken from other but looked up again on this object. The stops
// start empty, so the copy needs its own prepareForFrame before it has colours to draw.
VEFill::VEFill(const VEFill& other)
    : GeneralFullScreenEffect(other),
      mFillType(other.mFillType),
      mBlendMode(other.mBlendMode),
      mSolid(other.mSolid),
      mEndPoint(other.mEndPoint),
      mComplexPoint(other.mComplexPoint),
      mRadius(other.mRadius) {
    loadParams();
}

VEFill::~VEFill() = default;

void VEFill::loadFromJson(const rapidjson::Value& value, Config* config) {
    GeneralEffectBase::loadFromJson(value, config);
    loadParams();
}

void VEFill::loadParams() {
    mFillTypeParam = paramForIndex(1);
    mColorParam = paramForIndex(2);
    mLinearStart = paramForIndex(3);
    mLinearEnd = paramForIndex(4);
    mRadiusParam = paramForIndex(5);
    mRadialCentre = paramForIndex(6);
    mFocalDirection = paramForIndex(7);
    mFocalDistance = paramForIndex(8);
    mAngularCentre = paramForIndex(9);
    mBlendModeParam = paramForIndex(10);
    mStopCountParam = paramForIndex(11);
    // Each stop has a group of five indices, of which three are read: stop 0 uses 13 to 15, stop 1
    // uses 18 to 20 and stop 10 uses 63 to 65.
    for (int k = 0; k < kMaxStops; ++k) {
        mStopColor[k] = paramForIndex(13 + 5 * k);
        mStopOpacity[k] = paramForIndex(14 + 5 * k);
        mStopPosition[k] = paramForIndex(15 + 5 * k);
    }
}

// Positions match only when the floats are exactly equal. The later colour then replaces the
// earlier one in place, so stops at 0, 0.5 and 0.5 leave two entries, not three.
void VEFill::insertColorRecord(float position, const Color& colour) {
    auto it = mStops.find(position);
    if (it != mStops.end()) {
        mColors[it->second] = colour;
        return;
    }
    mColors.push_back(colour);
    mStops[position] = mColors.size() - 1;
}

void VEFill::prepareForFrame(const TimeUnit& time) {
    const long frame = paramFrame(time);
    mStops.clear();
    mColors.clear();
    // Missing pop-ups read as -1: no fill type, and the normal blend.
    GeneralEffectParam1::LoadParamValueForFrame(mFillTypeParam, frame, &mFillType, true);
    GeneralEffectParam1::LoadParamValueForFrame(mBlendModeParam, frame, &mBlendMode, true);
    if (!mFillTypeParam) mFillType = -1;
    if (!mBlendModeParam) mBlendMode = -1;
    // The last reported value is remembered, so an unknown type that stays the same over many
    // frames is logged once. The starting value -2 lets a missing pop-up, read as -1, be reported
    // too.
    if (!knownFill(mFillType) && mLoggedFill != mFillType) {
        androidLogW("VE_Fill: fill type %d is not known; the picture is drawn unfilled", mFillType);
        mLoggedFill = mFillType;
    }
    if (!knownBlend(mBlendMode) && mBlendModeParam && mLoggedBlend != mBlendMode) {
        androidLogW("VE_Fill: blend mode %d is not known; the fill blends normally", mBlendMode);
        mLoggedBlend = mBlendMode;
    }
    // Unknown values are folded into one before the comparison, so going from one unknown type to
    // another does not rebuild the program.
    const int fill = knownFill(mFillType) ? mFillType : -1;
    const int blend = knownBlend(mBlendMode) ? mBlendMode : Normal;
    if (fill != mBuiltFill || blend != mBuiltBlend) {
        mBuiltFill = fill;
        mBuiltBlend = blend;
        markShaderStale();
    }

    switch (mFillType) {
    // One stop at position 0 is enough, because the shader skips the gradient for this type and
    // reads only the first colour. The stop parameters are not read.
    case Solid:
        GeneralEffectParam1::LoadParamValueForFrame(mColorParam, frame, &mSolid);
        insertColorRecord(0, mSolid);
        RenderEffect::prepareForFrame(time);
        return;
    // The parameter runs from 0 at the complex point to 1 at the end point: from (0, 0) to (100,
    // 0), a pixel at (25, 0) gets 2500 / 10000 = 0.25.
    case Linear:
        GeneralEffectParam1::LoadParamValueForFrame(mLinearStart, frame, &mComplexPoint);
        GeneralEffectParam1::LoadParamValueForFrame(mLinearEnd, frame, &mEndPoint);
        break;
    // The shader divides a pixel's distance from the focal point by the distance to the circle
    // along the same ray. With the focal point at the centre and a radius of 100, a pixel 50 away
    // gets 0.5.
    case Radial: {
        GeneralEffectParam1::LoadParamValueForFrame(mRadialCentre, frame, &mComplexPoint);
        GeneralEffectParam1::LoadParamValueForFrame(mRadiusParam, frame, &mRadius, false);
        float direction = 0, distance = 0;
        GeneralEffectParam1::LoadParamValueForFrame(mFocalDirection, frame, &direction, false);
        GeneralEffectParam1::LoadParamValueForFrame(mFocalDistance, frame, &distance, false);
        // A radius of 200 with a distance of 50 gives h = 100; a distance of 100 gives 200, which
        // becomes 199.
        float h = mRadius * (distance / 100.0f);
        // On the circle the focal point would see no circle around it.
        if (h == mRadius) h = mRadius - 1;
        mEndPoint = Vec2(mComplexPoint.x + h, mComplexPoint.y);
        mEndPoint.rotateAround(-direction, mComplexPoint);
        break;
    }
    // The parameter is the share of a full turn around the centre. As y runs downwards, it is 0 to
    // the right of the centre and 0.25 straight below it.
    case Angular:
        GeneralEffectParam1::LoadParamValueForFrame(mAngularCentre, frame, &mComplexPoint);
        break;
    default:
        RenderEffect::prepareForFrame(time);
        return;
    }

    int count = 0;
    GeneralEffectParam1::LoadParamValueForFrame(mStopCountParam, frame, &count, false);
    // The parameter counts stops after the first; it can be any int.
    const int64_t asked = int64_t(count) + 1;
    // The sum is made in 64 bits, so the largest int cannot overflow. A count of 2 gives 3 stops,
    // -5 gives 1 and 20 gives 11, which keeps k inside the parameter arrays.
    const int n = static_cast<int>(std::min<int64_t>(std::max<int64_t>(asked, 1), kMaxStops));
    if (n != asked && mLoggedStops != count) {
        androidLogW("VE_Fill: %lld colour stops asked for; %d used", static_cast<long long>(asked), n);
        mLoggedStops = count;
    }
    for (int k = 0; k < n; ++k) {
        Color colour;
        float opacity = 100, position = 0;
        GeneralEffectParam1::LoadParamValueForFrame(mStopColor[k], frame, &colour);
        GeneralEffectParam1::LoadParamValueForFrame(mStopOpacity[k], frame, &opacity, false);
        GeneralEffectParam1::LoadParamValueForFrame(mStopPosition[k], frame, &position, false);
        colour.set(colour.r(), colour.g(), colour.b(), std::min(std::max(opacity / 100.0f, 0.0f), 1.0f));
        insertColorRecord(position / 100.0f, colour);
    }
    RenderEffect::prepareForFrame(time);
}

// Built from the stored known values, not from the raw parameters, so the text agrees with what
// prepareForFrame compared. An unknown fill type yields an empty text.
std::string VEFill::fragmentShader() const {
    if (mBuiltFill < 0) return std::string();
    return ShaderTemplate::fill(kFragment, {{"FILL", std::to_string(mBuiltFill)}, {"BLEND", std::to_string(mBuiltBlend)}});
}

void VEFill::setUniforms(GLShader& shader, GLTexture) {
    const Vec2 view = viewSize();
    shader.setUniform2f("viewPort", view.x, view.y);
    float colours[kMaxStops * 4] = {};
    float stops[kMaxStops] = {};
    int n = 0;
    // The map hands out stops in ascending position, which the shader needs because it blends each
    // colour between the previous stop and its own.
    for (const auto& stop : mStops) {
        if (n >= kMaxStops) break;
        const Color& c = mColors[stop.second];
        colours[n * 4 + 0] = c.r();
        colours[n * 4 + 1] = c.g();
        colours[n * 4 + 2] = c.b();
        colours[n * 4 + 3] = c.a();
        stops[n] = stop.first;
        ++n;
    }
    if (n > 0) {
        shader.setUniform4fv("ucolors", colours, kMaxStops);
        shader.setUniform1fv("ucolorStops", stops, kMaxStops);
    }
    const Vec2 offset = contentOffset();
    // The offset is in full-size pixels like the points, so it is added before scaling. The radius
    // is a length and is only scaled.
    const Vec2 end = scaled(mEndPoint + offset);
    const Vec2 complex = scaled(mComplexPoint + offset);
    // Three vec3 in a row: the end point is the xy of the first, the complex point the yz of the
    // second, and radius and stop count the xy of the third. The shader reads these exact slots.
    const float frag[9] = {end.x, end.y, 1, 0, complex.x, complex.y, scaled(mRadius), float(n), 1};
    shader.setUniform3fv("ufrag", frag, 3);
}

} // namespace Core
} // namespace ZKVideoEngine
