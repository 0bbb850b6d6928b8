/*
 * Composites shape-masked, transformed copies of the input picture over the input itself in a
 * single fragment pass. prepareForFrame reads the frame's values through cached parameter
 * pointers, limits the echo count and marks the program stale when the shape number changes.
 * fragmentShader joins the template with that shape's distance function. setUniforms scales the
 * values for the view and builds one inverse matrix per echo, because the shader works backwards
 * from an output pixel to the place it samples. The pointers are fetched again after a load or a
 * copy, and the count has to be limited before setUniforms fills its fixed array.
 */
#include "effects/stylized/ShapeEcho.h"

#include "core/Log.h"
#include "engine/gl/GLShader.h"
#include "engine/render/ShaderTemplate.h"

#include <algorithm>
#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

// pos is the pixel in y-down pixels. Echoes are laid from the last to the
// first, each over what lies beneath.
const char kFragment[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
uniform lowp float flip;
uniform vec2 viewPort;
uniform float shapeSize1;
uniform float shapeSize2;
uniform vec2 center;
uniform float drawShadow;
uniform float shadowSize;
uniform float shadowAlpha;
uniform vec4 shadowColor;
uniform int instances;
uniform float shapeSize1Offset;
uniform float shapeSize2Offset;
uniform float opacityOffset;
uniform float bgAlpha;
uniform float alphaFactor;
uniform mat3 transforms[{{ECHOES}}];
uniform mat3 shapeTransform;
float shapeFunc(vec2 p, vec2 o, float s1, float s2);
vec4 blend(vec4 under, vec4 over) {
    return vec4((1.0 - over.a) * under.rgb + over.a * over.rgb, over.a + under.a * (1.0 - over.a));
}
float edge(float d, float w) {
    float e = d - 1.0;
    w = max(w, 1e-4);
    float shadow = 1.0 - smoothstep(0.0, w, abs(e));
    float stroke = 1.0 - smoothstep(w, w + 1.0, abs(e));
    return e >= 0.0 ? 0.0 : clamp(mix(stroke, shadow, drawShadow), 0.0, 1.0);
}
vec2 fold(vec2 t) {
    vec2 a = abs(t);
    vec2 f = fract(a);
    return mix(f, 1.0 - f, mod(floor(a), 2.0));
}
vec4 echo(int k, vec2 pos) {
    float fk = float(k);
    vec2 p = (transforms[k] * vec3(pos, 1.0)).xy;
    vec2 q = (shapeTransform * vec3(p, 1.0)).xy;
    float d = alphaFactor * shapeFunc(q, center, shapeSize1 + shapeSize1Offset * fk, shapeSize2 + shapeSize2Offset * fk);
    float a = smoothstep(0.0, 1.0, d);
    float e = edge(d, shadowSize);
    vec2 uv = fold(vec2(p.x / viewPort.x, 1.0 - p.y / viewPort.y));
    vec4 colour = texture2D(texture, vec2(uv.x, flip < 0.0 ? 1.0 - uv.y : uv.y));
    colour.a *= a;
    colour = blend(vec4(shadowColor.rgb, shadowColor.a * e * e * shadowAlpha), colour);
    colour.a *= clamp(1.0 - opacityOffset * fk, 0.0, 1.0);
    return colour;
}
void main() {
    vec2 pos = vec2(gl_FragCoord.x, viewPort.y - gl_FragCoord.y);
    vec4 bg = texture2D(texture, textureCoords);
    bg.a *= bgAlpha;
    for (int j = 0; j < {{ECHOES}}; ++j) {
        int k = {{ECHOES}} - 1 - j;
        if (k < instances) bg = blend(bg, echo(k, pos));
    }
    gl_FragColor = bg;
}
)";

// Bodies of the GLSL function shapeFunc, where entry 0 belongs to shape 1. Each returns a value
// that is negative inside the shape and positive outside, with p the sample point, o the centre
// and s1, s2 the two sizes. For the ring with s1 = 300 and s2 = 50, a point 100 from the centre
// gives max(-200, -50) = -50, so it lies inside; a point 30 from it gives max(-270, 20) = 20, so
// it lies in the hole.
const char* const kShapes[] = {
    // 1 circle
    "return length(p - o) - s1;",
    // 2 ring
    "vec2 P = o - p; return max(length(P) - s1, -(length(P) - s2));",
    // 3 diagonal cross
    R"(vec2 P = o - p;
    float x = 0.7071067811865476 * (P.x - P.y);
    float y = 0.7071067811865476 * (P.x + P.y);
    float r1 = max(abs(x - s2), abs(x + s2));
    float r2 = max(abs(y - s2), abs(y + s2));
    float r3 = max(abs(x), abs(y));
    return max(min(r1, r2), r3) - s1 / 2.0;)",
    // 4 triangle
    R"(vec2 P = o - p;
    float a = atan(P.x, P.y) + 1.0471975511965976;
    return cos(floor(0.5 + a / 2.0943951023931953) * 2.0943951023931953 - a) * length(P) - s1;)",
    // 5 rectangle
    R"(vec2 d = max((o - vec2(s1, s2)) - p, p - (o + vec2(s1, s2)));
    return length(max(vec2(0.0), d)) + min(0.0, max(d.x, d.y));)",
    // 6 hexagon
    R"(vec2 P = o - p;
    float a = atan(P.x, P.y) + 0.5235987755982988;
    return cos(floor(0.5 + a / 1.0471975511965976) * 1.0471975511965976 - a) * length(P) - s1;)",
    // 7 octagon
    R"(vec2 P = o - p;
    float a = atan(P.x, P.y) + 0.39269908169872414;
    return cos(floor(0.5 + a / 0.7853981633974483) * 0.7853981633974483 - a) * length(P) - s1;)",
    // 8 plus
    R"(vec2 P = o - p;
    float x = -P.y;
    float y = P.x;
    float r1 = max(abs(x), abs(x - 2.0 * s2));
    float r2 = max(abs(y - s2), abs(y + s2));
    float r3 = max(abs(x), abs(y));
    return max(min(r1, r2), r3) - s1 / 2.0;)",
    // 9 notched diamond
    R"(vec2 P = o - p;
    float x = (P.x - P.y) / 1.4142135623730951;
    float y = (P.x + P.y) / 1.4142135623730951;
    float r1 = max(abs(x), abs(y)) - s1;
    float r2 = max(abs(x - s1), abs(y - s1)) - s1;
    return max(r1, -r2);)",
};

// This range guards the index into kShapes, so a new shape needs both an entry there and a new
// upper limit here.
bool knownShape(int shape) {
    return shape >= 1 && shape <= 9;
}

} // namespace

// Wraps the chosen body in a signature that has to match the prototype in kFragment word for word
// in its types, or the program would not link.
std::string ShapeEcho::shapeFunc(int shape) {
    if (!knownShape(shape)) return std::string();
    return std::string("float shapeFunc(vec2 p, vec2 o, float s1, float s2) {\n    ") + kShapes[shape - 1] + "\n}\n";
}

ShapeEcho::ShapeEcho(RenderLayer* layer) : GeneralFullScreenEffect(layer) {}

// The parameter pointers are looked up again on the new object instead of being copied. The two
// log markers also start afresh, so a copy reports an unknown shape or an excessive count once
// more.
ShapeEcho::ShapeEcho(const ShapeEcho& other)
    : GeneralFullScreenEffect(other),
      mShape(other.mShape),
      mSize1(other.mSize1),
      mSize2(other.mSize2),
      mCentre(other.mCentre),
      mRotation(other.mRotation),
      mSign(other.mSign),
      mHide(other.mHide),
      mEdgeKind(other.mEdgeKind),
      mShadowSize(other.mShadowSize),
      mShadowColor(other.mShadowColor),
      mShadowOpacity(other.mShadowOpacity),
      mStrokeSize(other.mStrokeSize),
      mStrokeColor(other.mStrokeColor),
      mStrokeOpacity(other.mStrokeOpacity),
      mInstances(other.mInstances),
      mSize1Step(other.mSize1Step),
      mSize2Step(other.mSize2Step),
      mPositionStep(other.mPositionStep),
      mScaleStep(other.mScaleStep),
      mRotationStep(other.mRotationStep),
      mOpacityStep(other.mOpacityStep) {
    loadParams();
}

ShapeEcho::~ShapeEcho() = default;

void ShapeEcho::loadFromJson(const rapidjson::Value& value, Config* config) {
    // The base reads the JSON first, so that the pointers fetched next refer to the parameters it
    // has just loaded.
    GeneralEffectBase::loadFromJson(value, config);
    loadParams();
}

// The slot number equals the parameter index, so p[12] in prepareForFrame is parameter 12.
void ShapeEcho::loadParams() {
    for (int i = 0; i < kParamCount; ++i) mParams[i] = paramForIndex(i);
}

void ShapeEcho::prepareForFrame(const TimeUnit& time) {
    const long f = paramFrame(time);
    GeneralEffectParam1** p = mParams;
    if (p[1]) {
        // The value goes through a local copy so that it can be compared with the current shape.
        // The program is rebuilt only on a real change, not on every frame that has a shape
        // parameter.
        int shape = mShape;
        GeneralEffectParam1::LoadParamValueForFrame(p[1], f, &shape, false);
        if (shape != mShape) {
            mShape = shape;
            markShaderStale();
        }
    }
    // Remembering the last reported number keeps an unknown shape from filling the log on every
    // frame; a different unknown number is reported again.
    if (!knownShape(mShape) && mLoggedShape != mShape) {
        androidLogW("VE_Shape_Echo: shape %d is not known; the picture is drawn as it is", mShape);
        mLoggedShape = mShape;
    }
    GeneralEffectParam1::LoadParamValueForFrame(p[2], f, &mSize1, false);
    GeneralEffectParam1::LoadParamValueForFrame(p[3], f, &mSize2, false);
    GeneralEffectParam1::LoadParamValueForFrame(p[4], f, &mCentre);
    GeneralEffectParam1::LoadParamValueForFrame(p[5], f, &mRotation, false);
    GeneralEffectParam1::LoadParamValueForFrame(p[6], f, &mSign, false);
    GeneralEffectParam1::LoadParamValueForFrame(p[7], f, &mHide, false);
    GeneralEffectParam1::LoadParamValueForFrame(p[9], f, &mEdgeKind, false);
    GeneralEffectParam1::LoadParamValueForFrame(p[10], f, &mShadowSize, false);
    GeneralEffectParam1::LoadParamValueForFrame(p[11], f, &mShadowColor);
    GeneralEffectParam1::LoadParamValueForFrame(p[12], f, &mShadowOpacity, true);
    GeneralEffectParam1::LoadParamValueForFrame(p[13], f, &mStrokeSize, false);
    GeneralEffectParam1::LoadParamValueForFrame(p[14], f, &mStrokeColor);
    GeneralEffectParam1::LoadParamValueForFrame(p[15], f, &mStrokeOpacity, true);
    GeneralEffectParam1::LoadParamValueForFrame(p[18], f, &mInstances, false);
    GeneralEffectParam1::LoadParamValueForFrame(p[19], f, &mSize1Step, false);
    GeneralEffectParam1::LoadParamValueForFrame(p[20], f, &mSize2Step, false);
    GeneralEffectParam1::LoadParamValueForFrame(p[21], f, &mPositionStep.x, false);
    GeneralEffectParam1::LoadParamValueForFrame(p[22], f, &mPositionStep.y, false);
    GeneralEffectParam1::LoadParamValueForFrame(p[23], f, &mScaleStep.x, true);
    GeneralEffectParam1::LoadParamValueForFrame(p[24], f, &mScaleStep.y, true);
    GeneralEffectParam1::LoadParamValueForFrame(p[25], f, &mRotationStep, false);
    GeneralEffectParam1::LoadParamValueForFrame(p[26], f, &mOpacityStep, true);
    // The matrix array holds ten echoes.
    const int clamped = std::min(std::max(mInstances, 0), kMaxEchoes);
    // setUniforms writes one matrix for each echo into an array of kMaxEchoes, so a larger count
    // would run past its end. A negative count becomes 0, which draws no echoes.
    if (clamped != mInstances) {
        if (mLoggedInstances != mInstances)
            androidLogW("VE_Shape_Echo: %d echoes asked for; %d drawn", mInstances, clamped);
        // The number asked for is recorded before it is overwritten. If a parameter asks for 15,
        // the first frame logs it and stores 15 here and 10 in mInstances; the next frame loads 15
        // again, finds it already recorded and only clamps.
        mLoggedInstances = mInstances;
        mInstances = clamped;
    }
    RenderEffect::prepareForFrame(time);
}

std::string ShapeEcho::fragmentShader() const {
    const std::string shape = shapeFunc(mShape);
    // An unknown shape has no function to append, and the template alone would call one that has
    // no body, so the empty text is passed on instead.
    if (shape.empty()) return shape;
    // The loop bound and the array size must be constants in GLSL, hence the count is written into
    // the text. The shape function can follow main because the template declares it beforehand.
    return ShaderTemplate::fill(kFragment, {{"ECHOES", std::to_string(kMaxEchoes)}}) + shape;
}

void ShapeEcho::setUniforms(GLShader& shader, GLTexture) {
    const Vec2 view = viewSize();
    // The content offset is added before scaling, as it is in the same units as the centre.
    const Vec2 c = scaled(mCentre + contentOffset());
    const Vec2 step = scaled(mPositionStep);
    const bool shadow = mEdgeKind == 1;
    // The shader uses the view size both to turn gl_FragCoord into y-down positions and to turn
    // sampled positions back into texture coordinates, so it has to be in the same pixels as the
    // scaled lengths below.
    shader.setUniform2f("viewPort", view.x, view.y);
    shader.setUniform1f("shapeSize1", scaled(mSize1));
    shader.setUniform1f("shapeSize2", scaled(mSize2));
    shader.setUniform2f("center", c.x, c.y);
    shader.setUniform1f("drawShadow", shadow ? 1.0f : 0.0f);
    // Shadow and stroke share one set of uniforms. Both lie on the cut-away side of the edge,
    // where the signed distance d is below 1. A shadow of size 100 at d = -49 has e = -50 and
    // strength 0.5, which is squared to 0.25; with an opacity of 0.4 its alpha is 0.1.
    shader.setUniform1f("shadowSize", scaled(shadow ? mShadowSize : mStrokeSize));
    shader.setUniform1f("shadowAlpha", shadow ? mShadowOpacity : mStrokeOpacity);
    shader.setUniform4f("shadowColor", shadow ? mShadowColor : mStrokeColor);
    shader.setUniform1i("instances", mInstances);
    shader.setUniform1f("shapeSize1Offset", scaled(mSize1Step));
    shader.setUniform1f("shapeSize2Offset", scaled(mSize2Step));
    // The fade grows with the echo number: a step of 0.25 leaves echo 3 at a quarter of its alpha
    // and echo 4 at zero, where the shader clamps it.
    shader.setUniform1f("opacityOffset", mOpacityStep);
    // Zero alpha removes the uncut picture beneath the echoes.
    shader.setUniform1f("bgAlpha", mHide == 1 ? 0.0f : 1.0f);
    // With 1 the picture is kept where the distance is positive, which is outside the shape. Other
    // values negate the distance and keep the inside.
    shader.setUniform1f("alphaFactor", mSign == 1 ? 1.0f : -1.0f);
    Affine transforms[kMaxEchoes];
    for (int k = 0; k < mInstances; ++k) {
        Affine t;
        // Echo 0 is neither moved, scaled nor turned. With a scale step of 0.1 echo 3 is drawn at
        // 0.7 of its size; with a step of 0.5 echo 2 reaches scale 0 and has no inverse.
        t.set(c, c - step * float(k), Vec2(1 - k * mScaleStep.x, 1 - k * mScaleStep.y), k * mRotationStep);
        // An echo scaled to nothing keeps the plain placement.
        if (!t.inverse(transforms[k])) transforms[k] = Affine();
    }
    // The whole array is uploaded; matrices from mInstances on keep their default value, and the
    // shader skips those echoes.
    shader.setUniformMatrix3f("transforms", transforms, kMaxEchoes);
    // This matrix is not inverted: the shader applies it to the point already mapped back by the
    // echo's matrix, just before measuring the distance.
    Affine shapeTransform;
    shapeTransform.set(c, c, Vec2(1, 1), mRotation);
    shader.setUniformMatrix3f("shapeTransform", &shapeTransform, 1);
}

} // namespace Core
} // namespace ZKVideoEngine
