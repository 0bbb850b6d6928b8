/*
 * Smooths skin-coloured pixels and tints the whole picture in one generated shader. Settings come
 * from the setters and, in prepareForFrame, from the template's parameters. A change of the
 * whole-number blur amount or of the set of stages marks the shader stale; other changes reach it
 * as uniforms. While blurring, extraTextures draws the copy and the pass across it, and the main
 * pass adds the column down. fragmentShader, setUniforms and extraTextures each work out the
 * kernel's half width from mBlurAmount, and the three must agree.
 */
#include "effects/stylized/FaceTouch.h"

#include "effects/basic/EffectFrame.h"
#include "effects/basic/SeparableBilateral.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/gl/GLShader.h"
#include "engine/render/RenderLayer.h"
#include "engine/render/RenderManager.h"
#include "engine/render/ShaderTemplate.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

namespace {

// The skin test only chooses which pixels are blurred; adjust runs on all of them, and alpha
// passes through. Hue distance is divided by 0.5, the farthest two hues can be apart, so a range
// of 0.1 accepts hues less than 0.05 from skinHue. Hue 0.95 against 0.05 gives 0.9, wrapped to
// -0.1, hence 0.2: not skin. At range 0 no pixel passes.
const char kFragment[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
uniform vec2 viewSize;
uniform float redden;
uniform float skinHue;
uniform float pinking;
uniform float whitening;
uniform float skinColorRange;
uniform float inputFlip;
vec4 colourOut;
const vec3 L = vec3(0.299, 0.587, 0.114);
vec3 adjust(vec3 rgb) {
{{STAGES}}    return rgb;
}
vec3 rgb2hsv(vec3 c) {
    vec4 K = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = mix(vec4(c.bg, K.wz), vec4(c.gb, K.xy), step(c.b, c.g));
    vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
    float d = q.x - min(q.w, q.y);
    float e = 1.0e-10;
    return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + e)), d / (q.x + e), q.x);
}
float skinTest(vec3 c) {
    float d = rgb2hsv(c).x - skinHue;
    // Round the hue circle: the nearer way from the skin hue.
    if (abs(d) > 0.5) d -= sign(d);
    return 1.0 - smoothstep(skinColorRange - 0.01, skinColorRange, abs(d) / 0.5);
}
{{DOWN}}
vec3 bilateral() {
{{BLUR}}
}
void main() {
    colourOut = texture2D(texture, textureCoords);
    if (skinTest(colourOut.rgb) > 0.0) colourOut.rgb = bilateral();
    gl_FragColor = vec4(adjust(colourOut.rgb), colourOut.a);
})";

// The weight grows with brightness, so dark pixels hardly move. Grey 0.5 at whitening 0.3 has
// target 0.75 and weight 0.15, giving 0.5375.
const char kWhiten[] = "    rgb = clamp(mix(rgb, 1.0 - (1.0 - rgb) * (1.0 - rgb), whitening * dot(L, rgb)), 0.0, 1.0);\n";
// Lightens a little, pushes colours away from their grey to saturate them, then pulls blue halfway
// to green for a warmer tone. The last mix is weighted by brightness, which leaves shadows nearly
// alone.
const char kRedden[] = R"(    {
        vec3 r1 = clamp(mix(rgb, 1.0 - (1.0 - rgb) * (1.0 - rgb), 0.2 * redden), 0.0, 1.0);
        vec3 r2 = clamp(mix(vec3(dot(L, r1)), r1, 1.0 + redden), 0.0, 1.0);
        vec3 r3 = clamp(mix(r2.rgg, r2, 0.5), 0.0, 1.0);
        float l = dot(L, r3);
        rgb = clamp(mix(r2, mix(r3, sqrt(r3), l), redden * l), 0.0, 1.0);
    }
)";
// Each channel's two weights add up to 1, so black and white stay put while midtones rise, blue
// most and red least: 0.25 becomes about 0.35 in red and 0.44 in blue.
const char kPinking[] = R"(    {
        vec3 p = vec3(0.41 * sqrt(rgb.r) + 0.59 * rgb.r, 0.568 * sqrt(rgb.g) + 0.432 * rgb.g,
                      0.7640001 * sqrt(rgb.b) + 0.2359999 * rgb.b);
        rgb = clamp(mix(rgb, p, pinking * dot(L, rgb)), 0.0, 1.0);
    }
)";

// The n x n kernel in its separable form: the pass across all of the
// picture first (extraTextures), then the column down it for skin pixels.
// The square's n^2 taps with an exponential each made the largest kernel
// cost hundreds of copies.
std::string blurBody(int n) {
    if (n <= 0) return "    return colourOut.rgb;";
    // Turns the y coordinate over when the input is flipped: inputFlip -1 gives 1 - y, and 1 gives
    // y.
    return "    vec2 upright = vec2(textureCoords.x, textureCoords.y * sign(inputFlip) + step(inputFlip, 0.0));\n"
           "    return bilateralDown(upright, colourOut.rgb);";
}

// The count is odd so that the kernel has a centre: 9 and 10 both give 9 taps, 30 gives 29.
// Amounts below 1 give the single centre tap.
int kernelTaps(float amount) {
    const int n = static_cast<int>(amount);
    return n > 0 ? 2 * ((n - 1) / 2) + 1 : 1;
}

} // namespace

FaceTouch::FaceTouch(RenderLayer* layer) : GeneralFullScreenEffect(layer) {}

FaceTouch::FaceTouch(const FaceTouch& other)
    : GeneralFullScreenEffect(other),
      mBlurAmount(other.mBlurAmount),
      mSkinColorRange(other.mSkinColorRange),
      mWhiten(other.mWhiten),
      mRedden(other.mRedden),
      mPinking(other.mPinking),
      mSkinHue(other.mSkinHue),
      mWhitenOn(other.mWhitenOn),
      mReddenOn(other.mReddenOn),
      mPinkingOn(other.mPinkingOn),
      mRebuild(true) {
    // The base has cloned the parameters, so the pointers are looked up again to refer to this
    // object's own and not to those other will delete.
    loadParams();
}

FaceTouch::~FaceTouch() = default;

float FaceTouch::normpdf(float x, float sigma) {
    return 0.39894f * std::exp(-0.5f * x * x / (sigma * sigma)) / sigma;
}

void FaceTouch::loadFromJson(const rapidjson::Value& value, Config* config) {
    GeneralEffectBase::loadFromJson(value, config);
    loadParams();
}

void FaceTouch::loadParams() {
    // Parameter indices count from 1. A slot stays null when the template has no such parameter;
    // the base owns what the others point to.
    for (int i = 0; i < 5; ++i) mParams[i] = paramForIndex(i + 1);
}

void FaceTouch::rebuild() {
    mRebuild = true;
    markShaderStale();
}

void FaceTouch::setBlurAmount(float value) {
    value = std::isnan(value) ? 0 : std::min(std::max(value, 0.0f), kMaxBlurAmount);
    // Only the whole part shapes the shader: going from 9.2 to 9.8 keeps the program, 9.8 to 10
    // rebuilds it. NaN was turned to 0 above, as casting it to int is undefined.
    if (static_cast<int>(value) != static_cast<int>(mBlurAmount)) rebuild();
    mBlurAmount = value;
}

void FaceTouch::setStage(bool& on, float value) {
    // Below 1 the stage's code is left out altogether. Above it the strength travels as a uniform,
    // so moving from 30 to 60 needs no rebuild.
    const bool next = value >= 1;
    if (next != on) {
        on = next;
        rebuild();
    }
}

void FaceTouch::setWhiten(float value) {
    mWhiten = std::isnan(value) ? 0 : std::min(std::max(value, 0.0f), 100.0f);
    setStage(mWhitenOn, mWhiten);
}

void FaceTouch::setRedden(float value) {
    mRedden = std::isnan(value) ? 0 : std::min(std::max(value, 0.0f), 100.0f);
    setStage(mReddenOn, mRedden);
}

void FaceTouch::setPinking(float value) {
    mPinking = std::isnan(value) ? 0 : std::min(std::max(value, 0.0f), 100.0f);
    setStage(mPinkingOn, mPinking);
}

void FaceTouch::setSkinColorRange(float value) {
    mSkinColorRange = std::isnan(value) ? 0 : std::min(std::max(value, 0.0f), 100.0f);
}

void FaceTouch::setSkinHue(float value) {
    mSkinHue = std::isnan(value) ? 0 : std::min(std::max(value, 0.0f), 1.0f);
}

void FaceTouch::prepareForFrame(const TimeUnit& time) {
    const long frame = paramFrame(time);
    // Template values go through the setters, with their clamps and stages.
    auto apply = [&](GeneralEffectParam1* param, void (FaceTouch::*set)(float)) {
        // Without the parameter, the value last set by code or by default stays in force.
        if (!param) return;
        float value = 0;
        GeneralEffectParam1::LoadParamValueForFrame(param, frame, &value, false);
        (this->*set)(value);
    };
    apply(mParams[0], &FaceTouch::setBlurAmount);
    // The range is taken as read: it only moves the skin test's edge.
    GeneralEffectParam1::LoadParamValueForFrame(mParams[1], frame, &mSkinColorRange, false);
    apply(mParams[2], &FaceTouch::setWhiten);
    apply(mParams[3], &FaceTouch::setRedden);
    apply(mParams[4], &FaceTouch::setPinking);
    RenderEffect::prepareForFrame(time);
}

std::string FaceTouch::fragmentShader() const {
    std::string stages;
    // The order matters, since each stage works on the colour the one before it left.
    if (mWhitenOn) stages += kWhiten;
    if (mReddenOn) stages += kRedden;
    if (mPinkingOn) stages += kPinking;
    const int half = (kernelTaps(mBlurAmount) - 1) / 2;
    const bool blurs = static_cast<int>(mBlurAmount) > 0;
    return ShaderTemplate::fill(kFragment, {{"STAGES", stages},
                                            {"BLUR", blurBody(static_cast<int>(mBlurAmount))},
                                            {"DOWN", blurs ? SeparableBilateral::downFunction(half) : std::string()}});
}

void FaceTouch::setUniforms(GLShader& shader, GLTexture input) {
    mRebuild = false;
    const Vec2 size = viewSize();
    shader.setUniform2f("viewSize", size.x, size.y);
    shader.setUniform1f("redden", mRedden / 100.0f);
    shader.setUniform1f("skinHue", mSkinHue);
    shader.setUniform1f("pinking", mPinking / 100.0f);
    shader.setUniform1f("whitening", mWhiten / 100.0f);
    shader.setUniform1f("skinColorRange", mSkinColorRange / 100.0f);
    // The remaining uniforms serve only the blur code, which is not generated at this amount.
    if (static_cast<int>(mBlurAmount) <= 0) return;
    // The weights must match the half width the shader text was generated with: amount 9 gives 4
    // in both.
    const std::vector<float> spatial = SeparableBilateral::spatialWeights((kernelTaps(mBlurAmount) - 1) / 2, kSpatialSigma);
    shader.setUniform1fv("spatial", spatial.data(), static_cast<int>(spatial.size()));
    shader.setUniform1f("inputFlip", input.flipped ? -1.0f : 1.0f);
    shader.setUniform1f("texelHeight", 1.0f / size.y);
}

PassTextures FaceTouch::extraTextures(GLTexture input, const TimeUnit&) {
    if (static_cast<int>(mBlurAmount) <= 0) return {};
    GLFrameBufferManager* buffers =
        parent() ? parent()->frameBufferManager() : (manager() ? manager()->frameBufferManager() : nullptr);
    const Vec2i size = fitTemporary(EffectFrame::drawSize(*this), 2);
    const int half = (kernelTaps(mBlurAmount) - 1) / 2;
    const auto pass = [](PassProgram& program, const PassQuad& quad, const PassTextures& textures,
                       const std::function<void(GLShader&)>& uniforms) { drawQuad(program, quad, textures, uniforms); };
    // When the pictures cannot be drawn, mBound stays false and drawSelf has nothing to undo.
    if (!mPictures.draw(pass, buffers, input, size, viewSize(), half, SeparableBilateral::spatialWeights(half, kSpatialSigma)))
        return {};
    // On units 1 and 2, after the input; the main pass reads them nearest
    // where that gives the same texels.
    mPictures.bindSampling(1, 2);
    mBound = true;
    return {{"copied", mPictures.copied()}, {"across", mPictures.across()}};
}

void FaceTouch::drawSelf(GLTexture texture, const TimeUnit& time) {
    GeneralFullScreenEffect::drawSelf(texture, time);
    // Must follow the base's draw, which still samples the pictures. Clearing the flag keeps a
    // later draw without blur from undoing a binding it never made.
    if (mBound) mPictures.unbindSampling(1, 2);
    mBound = false;
}

void FaceTouch::unprepare() {
    mPictures.release();
    GeneralFullScreenEffect::unprepare();
}

} // namespace Core
} // namespace ZKVideoEngine
