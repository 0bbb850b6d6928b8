/*
 * Smooths the input with an edge-keeping blur whose window is read per frame from keyed rows.
 * prepareForFrame takes the window for the frame and marks the shader stale when the window or the
 * spatial sigma changes, so it has to run before drawSelf. drawSelf has mPictures make the copy
 * and the pass across it, then draws the column pass from both with the generated program. When no
 * taps are left on either side of the centre, fragmentShader yields a plain copy and the base
 * class draws it.
 */
#include "effects/basic/BilateralBlurEffect.h"

#include "core/RenderSettings.h"
#include "effects/basic/EffectFrame.h"
#include "effects/basic/SeparableBilateral.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/gl/GLShader.h"
#include "engine/render/LayerSizeExtendData.h"
#include "engine/render/RenderLayer.h"
#include "engine/render/RenderManager.h"
#include "engine/render/ShaderTemplate.h"

#include <algorithm>
#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

const char kCopy[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
uniform int blurSize;
uniform vec2 viewSize;
void main() {
    gl_FragColor = texture2D(texture, textureCoords);
})";

// Drawn with "flip" 1: the copy is upright.
const char kDown[] = R"(varying vec2 textureCoords;
{{DOWN}}
void main() {
    vec4 centre = texture2D(copied, textureCoords);
    gl_FragColor = vec4(bilateralDown(textureCoords, centre.rgb), centre.a);
})";

} // namespace

float normpdf(float x, float sigma) {
    // sigma must be above 0. With sigma 10, x = 0 gives about 0.0399 and x = 10 about 0.0242.
    return static_cast<float>(0.39894 * std::exp(-0.5f * x * x / (sigma * sigma)) / sigma);
}

BilateralBlurEffect::BilateralBlurEffect(RenderLayer* layer)
    : FullScreenEffect(layer), mRows("VE_Bilateral_Blur", EffectRows::Form::Number, {{"window", 0, 0, 100000}}, 1) {}

// The pictures and the built window and sigma are left out, so the copy's first prepareForFrame
// finds -1 there and marks its shader stale.
BilateralBlurEffect::BilateralBlurEffect(const BilateralBlurEffect& other)
    : FullScreenEffect(other), mRows(other.mRows), mBlurScale(other.mBlurScale) {}

BilateralBlurEffect::~BilateralBlurEffect() = default;

void BilateralBlurEffect::unprepare() {
    mPictures.release();
    FullScreenEffect::unprepare();
}

void BilateralBlurEffect::loadFromJson(const rapidjson::Value& value, Config* config) {
    mRows.load(value, config);
}

// Call it before prepareForFrame, which is where a new window leads to a new shader. A row found
// for the frame replaces the value.
void BilateralBlurEffect::setBlurScale(float value) {
    mBlurScale = std::max(value, 0.0f);
}

void BilateralBlurEffect::prepareForFrame(const TimeUnit& time) {
    // A frame without a row keeps the last window.
    if (const float* row = mRows.row(rowFrame(time))) mBlurScale = row[0];
    // Rebuilt only when what the text is made from changes, at preview size.
    const int window = windowSize();
    const float sigma = scaled(kSpatialSigma);
    // Both built values start at -1, which no window or sigma here equals, so the first frame
    // marks the shader stale.
    if (window != mBuiltWindow || sigma != mBuiltSigma) {
        mBuiltWindow = window;
        mBuiltSigma = sigma;
        markShaderStale();
    }
    RenderEffect::prepareForFrame(time);
}

int BilateralBlurEffect::windowSize() const {
    // Scaled so the preview smooths the same share of the picture as the export.
    const float window = scaled(mBlurScale);
    // The cast drops the fraction. A full-size window of 20 at half-size preview becomes 10, for
    // which halfWindow gives 4 taps a side, 9 pixels in all.
    return static_cast<int>(std::min(std::max(window, 0.0f), float(kMaxWindow)));
}

int BilateralBlurEffect::halfWindow(int windowSize) {
    if (windowSize <= 0) return 0;
    return (std::min(windowSize, kMaxWindow) - 1) / 2;
}

std::string BilateralBlurEffect::fragmentShader() const {
    const int half = halfWindow(windowSize());
    // This test has to stay the same as the one in drawSelf, or the column pass would run with the
    // copy program, which has no "copied" or "across" sampler.
    if (half <= 0 || !(scaled(kSpatialSigma) > 0)) return kCopy;
    return ShaderTemplate::fill(kDown, {{"DOWN", SeparableBilateral::downFunction(half)}});
}

void BilateralBlurEffect::drawSelf(GLTexture texture, const TimeUnit& time) {
    const int half = halfWindow(windowSize());
    if (texture.id == 0 || half <= 0 || !(scaled(kSpatialSigma) > 0)) {
        // A window of one pixel is the input.
        FullScreenEffect::drawSelf(texture, time);
        return;
    }
    GLFrameBufferManager* buffers =
        parent() ? parent()->frameBufferManager() : (manager() ? manager()->frameBufferManager() : nullptr);
    const Vec2i size = fitTemporary(EffectFrame::drawSize(*this), 2);
    const Vec2 view = viewSize();
    const std::vector<float> spatial = SeparableBilateral::spatialWeights(half, scaled(kSpatialSigma));
    const auto pass = [](PassProgram& program, const PassQuad& quad, const PassTextures& textures,
                       const std::function<void(GLShader&)>& uniforms) { drawQuad(program, quad, textures, uniforms); };
    // The last pass reads both pictures, so it is skipped when they could not be drawn.
    if (!mPictures.draw(pass, buffers, texture, size, view, half, spatial)) return;
    mQuad.make(PassQuad::fullScreenFan());
    mPictures.bindSampling(0, 1);
    drawQuad(mProgram, mQuad, {{"copied", mPictures.copied()}, {"across", mPictures.across()}}, [&](GLShader& shader) {
        shader.setUniform1f("flip", 1);
        // The step comes from the view and not from the size drawn, so taps stay one preview pixel
        // apart even if the pictures are smaller.
        shader.setUniform1f("texelHeight", 1.0f / view.y);
        shader.setUniform1fv("spatial", spatial.data(), static_cast<int>(spatial.size()));
    });
    mPictures.unbindSampling(0, 1);
}

// Without a parent layer the effect's own size is used, and without a manager the size is not
// converted to preview pixels.
Vec2 BilateralBlurEffect::viewSize() const {
    Vec2i size = parent() ? parent()->layerSizeExtendData().size : Vec2i(width(false), height(false));
    if (manager()) size = manager()->getSettings()->convertByResolutionRatio(size);
    return Vec2(float(size.x), float(size.y));
}

void BilateralBlurEffect::setUniforms(GLShader& shader, GLTexture) {
    // Only the copy of a one-pixel window is drawn through the base.
    shader.setUniform1i("blurSize", windowSize());
    const Vec2 view = viewSize();
    shader.setUniform2f("viewSize", view.x, view.y);
}

} // namespace Core
} // namespace ZKVideoEngine
