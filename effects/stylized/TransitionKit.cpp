/*
 * Blends a layer's picture into a second one while both are moved, scaled, turned, shaken, bent by
 * a lens and recoloured, in a single pass. Parameters are bound by index after loading, and
 * prepareForFrame samples them into members that drawSelf reads, so it has to run first. For each
 * picture drawSelf builds an inverse transform, through which the shader finds the spot to read
 * for an output pixel. One progress value drives it all, used directly as the mix factor and
 * through ActionProgress for the motions. The shake is computed from time and a digit table, so a
 * given time and settings repeat the same shake.
 */
#include "effects/stylized/TransitionKit.h"

#include "core/RenderSettings.h"
#include "effects/basic/EffectFrame.h"
#include "effects/stylized/LayerPicture.h"
#include "engine/gl/GLShader.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderManager.h"
#include "engine/render/ShaderTemplate.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

namespace {

const char kVertex[] = R"(attribute vec2 position;
attribute vec2 input_uv;
varying vec2 uv;
void main() {
    uv = input_uv;
    gl_Position = vec4(position, 0.0, 1.0);
})";

// Works backwards from the output pixel: gl_FragCoord is turned to y down, taken through each
// inverse transform into picture pixels, then normalised and turned back to y up. The lens pushes
// a reading point away from the centre for positive k: with k = 0.2 the corner (1, 1) has dot(d,
// d) = 0.5, so it reads at 1.05. Red and blue use a k slightly above and below that of green,
// which parts the colours towards the edges.
const char kFragment[] = R"(varying vec2 uv;
uniform sampler2D previousTexture;
uniform sampler2D nextTexture;
uniform float previousFlip;
uniform float nextFlip;
uniform float layerMode;
uniform vec2 viewPort;
uniform float factor;
uniform float lensDistortion0;
uniform float lensDistortion1;
uniform float chromaticAberration;
uniform mat3 transform0;
uniform mat3 transform1;
uniform vec4 tintColor;
uniform float tint;
uniform float hueAdjust;
uniform float saturation;
uniform float brightness;
uniform float contrast;

vec2 edge(vec2 u) {
{{EDGE}}
}
vec2 lens(vec2 u, float k) {
    vec2 d = u - 0.5;
    return (1.0 + k * dot(d, d)) * d + 0.5;
}
vec4 readAt(sampler2D picture, vec2 u, float flip) {
    u = edge(u);
    return texture2D(picture, vec2(u.x, u.y * sign(flip) + step(flip, 0.0)));
}
vec3 treat(vec3 c) {
    float lum = dot(c, vec3(0.2125, 0.7154, 0.0721));
    c = mix(c, tintColor.rgb * lum, tint);
    float Y = dot(c, vec3(0.299, 0.587, 0.114));
    float I = dot(c, vec3(0.595716, -0.274453, -0.321263));
    float Q = dot(c, vec3(0.211456, -0.522591, 0.31135));
    float chroma = sqrt(I * I + Q * Q);
    // Grey has no hue to turn.
    if (chroma > 1e-6) {
        float hue = atan(Q, I) - hueAdjust;
        I = chroma * cos(hue);
        Q = chroma * sin(hue);
    }
    c = vec3(Y + 0.9563 * I + 0.6210 * Q, Y - 0.2721 * I - 0.6474 * Q, Y - 1.1070 * I + 1.7046 * Q);
    c = mix(vec3(lum), c, saturation);
    c += brightness;
    return (c - 0.5) * contrast + 0.5;
}
vec4 picture(sampler2D s, vec2 u, float flip, float k) {
{{COVER}}
    vec4 c = vec4(readAt(s, lens(u, k + chromaticAberration), flip).r,
                  readAt(s, lens(u, k), flip).g,
                  readAt(s, lens(u, k - chromaticAberration), flip).b,
                  readAt(s, lens(u, k), flip).a);
    return vec4(treat(c.rgb), c.a);
}
void main() {
    vec2 pos = vec2(gl_FragCoord.x, viewPort.y - gl_FragCoord.y);
    vec3 pos0 = transform0 * vec3(pos, 1.0);
    vec3 pos1 = transform1 * vec3(pos, 1.0);
    vec2 uv0 = vec2(pos0.x / viewPort.x, 1.0 - pos0.y / viewPort.y);
    vec2 uv1 = vec2(pos1.x / viewPort.x, 1.0 - pos1.y / viewPort.y);
    gl_FragColor = mix(picture(previousTexture, uv0, previousFlip, lensDistortion0),
                       picture(nextTexture, uv1, nextFlip, lensDistortion1), factor);
})";

// Layer mode 0: a picture shows only where it lies; 1 repeats it, 2 mirrors it.
const char kEdgeAsIs[] = "    return u;";
// At u = 1.25, mode 1 reads 0.25 and mode 2 reads 0.75, because mod picks out the odd cells for
// mirroring. Mode 0 needs its own text, as mod by 0 is undefined.
const char kEdgeRule[] = "    return mix(fract(u), 1.0 - fract(u), mod(floor(u), layerMode));";
// Tested before the lens is applied, so the outline of the picture stays straight while its
// content bends. The value 1.0 already counts as outside.
const char kCoverOnly[] = "    vec2 g = floor(u);\n    if (abs(g.x) + abs(g.y) > 0.0001) return vec4(0.0);";

} // namespace

TransitionKit::TransitionKit(RenderLayer* layer) : GeneralEffectBase(layer) {}

// mParams holds pointers, so the copy looks up its own parameters by index instead of pointing
// into the other effect.
TransitionKit::TransitionKit(const TransitionKit& other) : GeneralEffectBase(other) {
    loadParams();
}

TransitionKit::~TransitionKit() = default;

// The string is built once, on the first call, and shared afterwards. GetDstValueForIndex
// subtracts '0' from its characters, so they must all be decimal digits.
const std::string& TransitionKit::noiseTable() {
    static const std::string table(kNoiseTable);
    return table;
}

void TransitionKit::loadFromJson(const rapidjson::Value& value, Config* config) {
    GeneralEffectBase::loadFromJson(value, config);
    loadParams();
}

void TransitionKit::loadParams() {
    // The slot number is the parameter index and the bound is inclusive, so mParams needs
    // kMaxParam + 1 places.
    for (int i = 0; i <= kMaxParam; ++i) mParams[i] = paramForIndex(i);
}

Vec2 TransitionKit::referenceSize() const {
    // The original size is passed over only when both sides are 0; with a single zero side it is
    // still used, and prepareForFrame guards the division.
    if (!(originalSize().x == 0 && originalSize().y == 0))
        return Vec2(static_cast<float>(originalSize().x), static_cast<float>(originalSize().y));
    RenderLayer* layer = parent();
    if (!layer) return Vec2();
    const Vec2i base = layer->layerSizeExtendData().baseSize;
    return Vec2(static_cast<float>(base.x), static_cast<float>(base.y));
}

void TransitionKit::prepareForFrame(const TimeUnit& time) {
    using P = GeneralEffectParam1;
    const long f = static_cast<long>(time.frame(false));
    P::LoadParamValueForFrame(mParams[1], f, &mLayerId);
    P::LoadParamValueForFrame(mParams[2], f, &mLayerMode, true);
    P::LoadParamValueForFrame(mParams[3], f, &mProgress, true);
    P::LoadParamValueForFrame(mParams[5], f, &mAnchor);
    P::LoadParamValueForFrame(mParams[6], f, &mMove.x, true);
    P::LoadParamValueForFrame(mParams[7], f, &mMove.y, true);
    P::LoadParamValueForFrame(mParams[8], f, &mMoveMode, true);
    P::LoadParamValueForFrame(mParams[9], f, &mScaleChange.x, true);
    P::LoadParamValueForFrame(mParams[10], f, &mScaleChange.y, true);
    P::LoadParamValueForFrame(mParams[11], f, &mScaleMode, true);
    P::LoadParamValueForFrame(mParams[12], f, &mRotation, false);
    P::LoadParamValueForFrame(mParams[13], f, &mRotationMode, true);
    P::LoadParamValueForFrame(mParams[16], f, &mShakeMove, false);
    P::LoadParamValueForFrame(mParams[17], f, &mShakeRotation, false);
    P::LoadParamValueForFrame(mParams[18], f, &mShakeScale, true);
    P::LoadParamValueForFrame(mParams[19], f, &mShakeFrequency, false);
    P::LoadParamValueForFrame(mParams[20], f, &mLinkedShake);
    P::LoadParamValueForFrame(mParams[23], f, &mLens, true);
    P::LoadParamValueForFrame(mParams[24], f, &mChromatic, true);
    P::LoadParamValueForFrame(mParams[25], f, &mLensMode, true);
    P::LoadParamValueForFrame(mParams[28], f, &mTintColor);
    P::LoadParamValueForFrame(mParams[29], f, &mTintAmount, true);
    P::LoadParamValueForFrame(mParams[30], f, &mHue, true);
    P::LoadParamValueForFrame(mParams[31], f, &mSaturation, true);
    P::LoadParamValueForFrame(mParams[32], f, &mBrightness, true);
    P::LoadParamValueForFrame(mParams[33], f, &mContrast, true);
    // The edge rule is part of the shader text. mProgramLayerMode feeds both that text and the
    // layerMode uniform, which keeps the two in step.
    if (mLayerMode != mProgramLayerMode) {
        mProgramLayerMode = mLayerMode;
        mProgram.markStale();
    }
    // An empty reference size would divide by zero: its side counts as 1.
    const Vec2 s = referenceSize();
    const float sx = s.x > 0 ? s.x : 1.0f;
    const float sy = s.y > 0 ? s.y : 1.0f;
    // Kept as fractions of the reference size, so makeTransform can apply them to the layer's own
    // size: an anchor x of 480 in a width of 1920 becomes 0.25. The shake is divided by the width
    // alone, as one amplitude serves both axes.
    mAnchorNormalised = Vec2(mAnchor.x / sx, mAnchor.y / sy);
    mShakeMoveNormalised = mShakeMove / sx;
    RenderEffect::prepareForFrame(time);
}

// Mode 0 rises and falls: 0.25 gives 0.5, 0.5 gives 1, and 1 is back at 0. Other modes run
// straight from 0 to 1.
float TransitionKit::ActionProgress(float x, ActionMode mode) {
    return mode == 0 ? 1.0f - std::fabs(1.0f - 2.0f * x) : x;
}

// Fills out with repeatable noise in [-amplitude, amplitude). Each channel of each step takes its
// own degree: step 1 with two channels uses 2 and 3. The sine of 2 degrees times 10000 gives k =
// 348, and the six digits from there are read as a fraction; digits 250000 would give -0.5 times
// the amplitude.
void TransitionKit::GetDstValueForIndex(unsigned index, float* out, int count, float amplitude) {
    const std::string& table = noiseTable();
    for (int i = 0; i < count; ++i) {
        const double degrees = double(index) * count + i;
        const double s = std::sin(std::fmod(degrees, 360.0) * 3.14159265358979323846 / 180.0) * 10000.0;
        // Converting a negative double to unsigned is undefined, so negative sines take entry 0.
        // The sine ends at 1, so k reaches 10000 at most and the table must hold digits up to
        // index 10005.
        unsigned k = s > 0 ? static_cast<unsigned>(s) : 0u;
        if (k > 10016) k = 0;
        unsigned d = 0;
        for (unsigned j = k; j < k + 6; ++j) d = d * 10 + static_cast<unsigned>(table[j] - '0');
        out[i] = static_cast<float>((d / 1e6 - 0.5) * 2.0 * amplitude);
    }
}

// Blends linearly between the noise of two neighbouring steps: 1.25 seconds at frequency 2 gives x
// = 2.5, halfway between steps 2 and 3. The negated comparison also catches NaN, and the upper
// limit keeps step + 1 from wrapping.
void TransitionKit::GetResultForFrame(float seconds, float* out, int count, float amplitude, float frequency) {
    double x = double(seconds) * frequency;
    // Steps count on unsigned; a time before the start or past the counter
    // takes step 0.
    if (!(x >= 0) || x >= 4294967295.0) x = 0;
    const double n = std::floor(x);
    const double w = x - n;
    const unsigned step = static_cast<unsigned>(n);
    GetDstValueForIndex(step, out, count, amplitude);
    // On a whole step the first values are already the result. A count of 0 or less must leave
    // here, since a negative one would become a huge vector size.
    if (std::fabs(w) <= 1e-6 || count <= 0) return;
    std::vector<float> next(static_cast<size_t>(count));
    GetDstValueForIndex(step + 1, next.data(), count, amplitude);
    for (int i = 0; i < count; ++i) out[i] = static_cast<float>((1 - w) * out[i] + w * next[static_cast<size_t>(i)]);
}

// Computes where a picture is placed in the drawing area and hands back the inverse. A positive
// which means the outgoing picture, a negative one the incoming. With a move mode of 0 both get
// the same transform.
void TransitionKit::makeTransform(const TimeUnit& time, float which, const Vec2& size, Affine& out) {
    const float tP = ActionProgress(mProgress, mMoveMode);
    const float sP = ActionProgress(mProgress, mScaleMode);
    const float rP = ActionProgress(mProgress, mRotationMode);
    const float t = static_cast<float>(time.seconds());
    RenderLayer* layer = parent();
    const LayerSizeExtendData* extend = layer ? &layer->layerSizeExtendData() : nullptr;
    const float extendedWidth = extend ? static_cast<float>(extend->size.x) : size.x;
    // The fraction is of the extended width, not the base width: 0.02 of 1200 is 24 before
    // EffectFrame::scaled.
    const float amplitude = EffectFrame::scaled(*this, mShakeMoveNormalised * extendedWidth);
    float moveShake[2] = {0, 0};
    float scaleShake[2] = {0, 0};
    float rotationShake = 0;
    // Linked shake uses one noise channel for both axes, so the picture moves along a diagonal and
    // both scale factors change by the same amount.
    if (mLinkedShake) {
        // Progress multiplies the frequency here and the size of the shake further down, so at an
        // action progress of 0 that action has no shake.
        GetResultForFrame(t, moveShake, 1, amplitude, tP * mShakeFrequency);
        GetResultForFrame(t, scaleShake, 1, mShakeScale, sP * mShakeFrequency);
        moveShake[1] = moveShake[0];
        scaleShake[1] = scaleShake[0];
    } else {
        GetResultForFrame(t, moveShake, 2, amplitude, tP * mShakeFrequency);
        GetResultForFrame(t, scaleShake, 2, mShakeScale, sP * mShakeFrequency);
    }
    GetResultForFrame(t, &rotationShake, 1, mShakeRotation, rP * mShakeFrequency);

    const Vec2 move(mMove.x * size.x, mMove.y * size.y);
    const Vec2 factors(1 + mScaleChange.x, 1 + mScaleChange.y);
    const Vec2 ownSize = extend ? Vec2(float(extend->baseSize.x), float(extend->baseSize.y)) : size;
    const Vec2 offset = extend ? extend->offset : Vec2();
    const Vec2 anchor(EffectFrame::scaled(*this, mAnchorNormalised.x * ownSize.x + offset.x),
                      EffectFrame::scaled(*this, mAnchorNormalised.y * ownSize.y + offset.y));
    Vec2 position;
    Vec2 scale;
    float angle = rP * (mRotation + rotationShake);
    // Runs from 1 to the full factor: a scale change of 0.5 gives a factor of 1.5, and halfway,
    // without shake, 1.25.
    const Vec2 shaken((1 - sP) + sP * (factors.x + scaleShake[0]), (1 - sP) + sP * (factors.y + scaleShake[1]));
    // In a straight run with a move of 100 pixels, halfway through the outgoing picture is at +50
    // and the incoming at -50, so they travel together. The move mode also picks the starting
    // scale and angle.
    if (which > 0 || mMoveMode == 0) {
        position = Vec2(size.x / 2 + tP * (move.x + moveShake[0]), size.y / 2 + tP * (move.y + moveShake[1]));
        scale = shaken;
    } else {
        // The incoming picture starts displaced by -M, scaled by 1/F and
        // turned by -R, and comes to rest at progress 1.
        position = Vec2(size.x / 2 - move.x + tP * (move.x + moveShake[0]),
                        size.y / 2 - move.y + tP * (move.y + moveShake[1]));
        // With a factor of 1.5, the incoming scale is 1.25 / 1.5 = 0.83 halfway and 1 at the end.
        // A factor of 0 gives scale 0, which the fallback after the inversion handles.
        scale = Vec2(factors.x != 0 ? shaken.x / factors.x : 0, factors.y != 0 ? shaken.y / factors.y : 0);
        angle -= mRotation;
    }
    Affine placed;
    placed.set(anchor, position, scale, angle);
    // A picture scaled to nothing has no inverse; it then maps far away.
    if (!placed.inverse(out)) out = Affine(1e6f, 0, 0, 1e6f, 1e6f, 1e6f);
}

ShaderSource TransitionKit::shaderSource() const {
    const bool asIs = mProgramLayerMode == 0;
    return {kVertex, ShaderTemplate::fill(kFragment, {{"EDGE", asIs ? kEdgeAsIs : kEdgeRule},
                                                      {"COVER", asIs ? kCoverOnly : ""}})};
}

void TransitionKit::drawSelf(GLTexture texture, const TimeUnit& time) {
    if (texture.id == 0) return;
    mQuad.make(PassQuad::fullScreenFan());
    const GLTexture next = LayerPicture::find(*this, mLayerId, texture, time).texture;
    const Vec2i view = EffectFrame::drawSize(*this);
    const Vec2 size(static_cast<float>(view.x), static_cast<float>(view.y));
    Affine transforms[2];
    makeTransform(time, 1.0f, size, transforms[0]);
    makeTransform(time, -1.0f, size, transforms[1]);
    const float q = ActionProgress(mProgress, mLensMode);
    // The colour treatment always peaks halfway and is gone at both ends, whatever the action
    // modes are. A saturation setting of -1 thus gives 0.5 at progress 0.25 and grey at 0.5.
    const float h = 1.0f - std::fabs(1.0f - 2.0f * mProgress);
    drawQuad(mProgram, mQuad, {{"previousTexture", texture.id}, {"nextTexture", next.id}}, [&](GLShader& shader) {
        shader.setUniform1f("previousFlip", texture.flipped ? -1.0f : 1.0f);
        shader.setUniform1f("nextFlip", next.flipped ? -1.0f : 1.0f);
        shader.setUniform1f("layerMode", static_cast<float>(mProgramLayerMode));
        shader.setUniform2f("viewPort", size.x, size.y);
        shader.setUniform1f("factor", mProgress);
        shader.setUniform1f("lensDistortion0", -q * mLens);
        // In a straight run the incoming picture starts fully bent and ends flat: with mLens 0.4
        // at progress 0.25 it gets 0.3 while the outgoing gets -0.1. In mode 0 both bend alike.
        shader.setUniform1f("lensDistortion1", mLensMode == 0 ? -q * mLens : mLens - q * mLens);
        shader.setUniform1f("chromaticAberration", q * mChromatic);
        shader.setUniformMatrix3f("transform0", &transforms[0], 1);
        shader.setUniformMatrix3f("transform1", &transforms[1], 1);
        shader.setUniform4f("tintColor", mTintColor);
        shader.setUniform1f("tint", h * mTintAmount);
        // The hue setting counts in full turns, and the constant converts it to radians.
        shader.setUniform1f("hueAdjust", h * mHue * 6.2831855f);
        shader.setUniform1f("saturation", h * mSaturation + 1);
        shader.setUniform1f("brightness", h * mBrightness);
        shader.setUniform1f("contrast", h * mContrast + 1);
    });
}

void TransitionKit::unprepare() {
    mProgram.release();
    mQuad.release();
    GeneralEffectBase::unprepare();
}

void TransitionKit::generateSourceTime(const TimeUnit& time, std::map<std::string, std::vector<double>>& times) {
    // Sampled into a local copy, because the time asked for may differ from the prepared frame and
    // mLayerId must keep the value the next draw uses.
    std::string id = mLayerId;
    GeneralEffectParam1::LoadParamValueForFrame(mParams[1], static_cast<long>(time.frame(false)), &id);
    RenderLayer* layer = getLayerFromParam(id, time);
    RenderLayer* own = parent();
    // Compared by layer ID; when the parameter names the effect's own layer, nothing is added
    // here.
    if (layer && own && layer->layerID() != own->layerID()) {
        if (auto* av = dynamic_cast<RenderAVLayer*>(layer)) av->generateSourceTime(time, times);
    }
}

} // namespace Core
} // namespace ZKVideoEngine
