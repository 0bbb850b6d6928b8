/*
 * Lays a blurred, tinted and offset copy of a layer's alpha beneath the layer. prepareForFrame
 * turns the frame's row into mCurrent and mOffset, and drawSelf uses both. Large blurs are made at
 * a reduced size by blurReduced, others by mBlur at full size, and one composite pass then joins
 * shadow, background and input; while the manager draws whole frames, drawInTwoBlends does the
 * joining instead. Several programs have settings written into their text, so those members are
 * set first and the program marked stale whenever one changes.
 */
#include "effects/stylized/DropShadowLayerStyle.h"

#include "core/RenderSettings.h"
#include "effects/basic/GaussianBlurEffect.h"
#include "effects/basic/GaussianKernel.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/gl/GLShader.h"
#include "engine/render/AEBlendPass.h"
#include "engine/render/AEBlendPass2.h"
#include "engine/render/BlendModes.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderManager.h"
#include "engine/render/ShaderTemplate.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace ZKVideoEngine {
namespace Core {

namespace {

// What the two blends drew, in one pass and without the picture of the
// shadow between them: the blurred alpha read where the offset moves it
// from, in the shadow's colour and times its alpha, blended by the mode with
// the picture beneath (where it shows at all), and the input laid normally
// over it. Straight colours throughout.
const char kCompositeFragment[] = R"({{DEFINES}}
varying vec2 textureCoords;
uniform sampler2D inputTexture;
uniform sampler2D shadowTexture;
uniform sampler2D backgroundTexture;
uniform vec4 color;
uniform vec2 offset;
uniform vec2 shadowScale;
uniform vec2 shadowShift;
uniform lowp float flipInput;
uniform lowp float flipBackground;
{{OVER}}
{{BLEND_DEFINE}}
{{INPUT_FILTER}}
void main() {
    vec2 t = textureCoords;
    vec4 layer = texture2D(inputTexture, vec2(t.x, t.y * sign(flipInput) + step(flipInput, 0.0)));
#ifdef HAS_INPUT_FILTER
    layer = inputFilter(layer);
#endif
    vec4 shadow = vec4(0.0);
    vec2 u = t - offset;
    if (u.x >= 0.0 && u.y >= 0.0 && u.x <= 1.0 && u.y <= 1.0) {
        shadow = vec4(color.rgb, texture2D(shadowTexture, u * shadowScale + shadowShift).a * color.a);
#ifdef HAS_BENEATH
        if (!isTransparent(shadow.a)) {
            vec4 beneath = texture2D(backgroundTexture, vec2(t.x, t.y * sign(flipBackground) + step(flipBackground, 0.0)));
            shadow.rgb = over(shadow, {{BLEND_NAME}}(beneath.rgb, shadow.rgb), beneath, shadow.a).rgb;
        }
#endif
    }
    gl_FragColor = over(layer, layer.rgb, shadow, layer.a);
})";

// The f x f mean of the layer's alpha: (f/2)^2 bilinear reads, each at the
// corner of four texels. The reduced picture has a block more on each side,
// read off the layer's edge as the full-size blur reads it (clamped), so
// that near the frame's edge it blurs what the full-size blur blurs. The
// layer may lie the other way up ("flipLayer").
const char kDownFragment[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
uniform highp vec2 texel;
uniform highp vec2 reducedSize;
uniform lowp float flipLayer;
void main() {
    highp vec2 first = (floor(textureCoords * reducedSize) - 1.0) * {{FACTOR}}.0 + 1.0;
    float sum = 0.0;
    for (int j = 0; j < {{HALF}}; ++j) {
        for (int i = 0; i < {{HALF}}; ++i) {
            highp vec2 at = (first + vec2(2.0 * float(i), 2.0 * float(j))) * texel;
            sum += texture2D(texture, vec2(at.x, at.y * sign(flipLayer) + step(flipLayer, 0.0))).a;
        }
    }
    gl_FragColor = vec4(sum / float({{HALF}} * {{HALF}}));
})";

// The kernel's sigma at 1/factor size: the f x f mean and the bilinear read
// back up widen the blur by their own variances ((f^2 - 1) / 12 and f^2 / 6
// full-size pixels squared), taken off.
// The reduced picture's pixels along a side of n: the blocks covering it
// and one more on each side.
int reducedSize(int n, int factor) {
    // The division rounds up so that a partly filled last block is counted: 1080 at factor 8 gives
    // 135 + 2 = 137, and 1081 gives 136 + 2 = 138. drawSelf must use this same size to place the
    // shadow.
    return (n + factor - 1) / factor + 2;
}

// Variances add, so the widening is subtracted from sigma squared before scaling down. At factor 8
// it is 5.25 + 10.67 = 15.92: a sigma of 40 leaves about 39.8, or 4.975 reduced pixels. The max
// with f * f keeps the root's argument positive and the result at 1 or more.
float reducedSigma(float sigma, int factor) {
    const float f = float(factor);
    const float widened = (f * f - 1) / 12 + f * f / 6;
    return std::sqrt(std::max(sigma * sigma - widened, f * f)) / f;
}

} // namespace

// The eight values stand in the order prepareForFrame reads a row: blend mode, red, green, blue,
// alpha, angle, distance, size.
DropShadowLayerStyle::DropShadowLayerStyle(RenderAVLayer* layer)
    : RenderLayerStyle(layer, kStyleOrder), mRows("dropShadow/enabled", {BlendModeNormal, 1, 1, 1, 1, 0, 0, 0}) {
    makePasses();
}

// Rows and current values are copied, but the passes are made anew, since each style deletes its
// own.
DropShadowLayerStyle::DropShadowLayerStyle(const DropShadowLayerStyle& other)
    : RenderLayerStyle(other), mRows(other.mRows), mCurrent(other.mCurrent) {
    makePasses();
}

DropShadowLayerStyle::~DropShadowLayerStyle() {
    deletePasses();
}

// Used by the destructor and by setParent. The pointers have to be nulled because makePasses takes
// a set mBlur to mean that all passes exist, and blurReduced would reuse a destination still
// pointed to.
void DropShadowLayerStyle::deletePasses() {
    delete mBlur;
    delete mBlend;
    delete mShadowBlend;
    mBlur = nullptr;
    mBlend = nullptr;
    mShadowBlend = nullptr;
    for (GLRenderDestination*& reduced : mReduced) {
        delete reduced;
        reduced = nullptr;
    }
}

void DropShadowLayerStyle::setParent(RenderLayer* parent) {
    // Setting the same parent again keeps the passes. Otherwise they are replaced, as they were
    // built from the old parent, its manager and its composition's size; the base call comes first
    // because makePasses reads mParent.
    if (parent == mParent) return;
    RenderLayerStyle::setParent(parent);
    deletePasses();
    makePasses();
}

// Returns false and makes nothing while the parent, its manager or its composition is missing, so
// it can be called again later. The three passes are made together, and a set mBlur stands for all
// of them.
bool DropShadowLayerStyle::makePasses() {
    if (mBlur) return true;
    RenderManager* manager = mParent ? mParent->manager() : nullptr;
    RenderComp* comp = mParent ? mParent->parentComp() : nullptr;
    if (!manager || !comp) return false;
    mBlur = new GaussianBlurEffect(manager, true);
    mBlur->setWidth(comp->width(false));
    mBlur->setHeight(comp->height(false));
    // The blur gets the size column of every row loaded so far, in row order. loadFromJson relies
    // on this when it adds just the later ones.
    for (size_t i = 0; i < mRows.count(); ++i) mBlur->addAnimation(mRows.row(static_cast<int64_t>(i))[7]);
    mBlend = new AEBlendPass(mParent);
    mShadowBlend = new AEBlendPass2(mParent);
    return true;
}

void DropShadowLayerStyle::loadFromJson(const rapidjson::Value& value, Config* config) {
    const size_t before = mRows.count();
    mRows.load(value, config);
    // With no blur yet, makePasses hands over all rows, the new ones included; returning here
    // keeps them from being added twice. If it cannot make the passes now, prepareForFrame tries
    // again.
    if (!mBlur) {
        makePasses();
        return;
    }
    for (size_t i = before; i < mRows.count(); ++i) mBlur->addAnimation(mRows.row(static_cast<int64_t>(i))[7]);
}

void DropShadowLayerStyle::prepareForFrame(const TimeUnit& time) {
    makePasses();
    // Starts from the current values, so a frame without a row keeps what the last one set.
    Data next = mCurrent;
    if (const float* row = mRows.row(time.frame(false))) {
        next.blendMode = LayerStyleRows::blendMode(row);
        next.color.set(row[1], row[2], row[3], row[4]);
        next.angle = row[5];
        next.distance = row[6];
        next.size = row[7];
    }
    // mOffsetMade forces the first build even when the row's angle and distance equal the values
    // mCurrent already holds.
    if (!mOffsetMade || next.angle != mCurrent.angle || next.distance != mCurrent.distance) {
        RenderManager* manager = mParent ? mParent->manager() : nullptr;
        const float d = manager ? manager->getSettings()->convertByResolutionRatio(next.distance) : next.distance;
        // The shadow falls away from the light: the angle names where the light is.
        const float a = (next.angle + 180.0f) * 0.017453292f;
        // An angle of 120 degrees and a distance of 10 preview pixels give a direction of 300
        // degrees and a shift of (5, -8.66).
        mOffset.setTranslate(d * std::cos(a), d * std::sin(a));
        mOffsetMade = true;
    }
    mCurrent = next;
}

// The text depends on mCompositeMode, mCompositeBeneath and mFilterBuilt, the three members
// drawSelf compares before drawing. Without a picture beneath, the blend function is left out
// along with the code that calls it.
ShaderSource DropShadowLayerStyle::compositeSource() const {
    return {ShaderTemplate::fullScreenVertex(),
            ShaderTemplate::fill(kCompositeFragment,
                                 {{"DEFINES", std::string(mCompositeBeneath ? "#define HAS_BENEATH 1\n" : "") +
                                                  (mFilterBuilt.empty() ? "" : "#define HAS_INPUT_FILTER 1\n")},
                                  {"INPUT_FILTER", mFilterBuilt},
                                  {"BLEND_DEFINE", mCompositeBeneath ? BlendModes::GetBlendDefineStr(mCompositeMode) : ""},
                                  {"BLEND_NAME", BlendModes::GetBlendName(mCompositeMode)}})};
}

// At factor 8 HALF is 4: 16 reads, each averaging 2 x 2 texels, cover the block of 64.
ShaderSource DropShadowLayerStyle::downSource() const {
    return {ShaderTemplate::fullScreenVertex(),
            ShaderTemplate::fill(kDownFragment, {{"HALF", std::to_string(std::max(mDownFactor / 2, 1))},
                                                 {"FACTOR", std::to_string(mDownFactor)}})};
}

// One program serves both directions, as the direction comes in through the texelOffset uniform;
// radius and sigma are fixed when the text is made.
ShaderSource DropShadowLayerStyle::kernelSource() const {
    const GaussianKernel kernel(mKernelRadius, mKernelSigma);
    return {kernel.vertexShader(false), kernel.alphaFragment()};
}

// Gives the largest of 1, 2, 4 and 8 at which sigma still spans at least kReducedPixels reduced
// pixels, or 1 when none does. A sigma of 5 * kReducedPixels passes the tests for 2 and 4 but
// fails the one for 8, so the factor is 4.
int DropShadowLayerStyle::reductionFor(float sigma) const {
    int factor = 1;
    while (factor < 8 && sigma >= kReducedPixels * float(2 * factor)) factor *= 2;
    return factor;
}

// Returns the texture with the blurred alpha at 1/factor size, or 0 when the frame is empty or
// there is no layer texture, upon which drawSelf turns to the full-size blur. The texture belongs
// to mReduced[0] and is overwritten by the next call.
uint32_t DropShadowLayerStyle::blurReduced(int factor) {
    RenderComp* comp = mParent->parentComp();
    GLFrameBufferManager* buffers = mParent->frameBufferManager();
    RenderManager* manager = mParent->manager();
    const int w = comp->width(true), h = comp->height(true);
    if (w <= 0 || h <= 0 || mLayerTexture.id == 0) return 0;
    // The blur's own rule for its kernel, at the preview size.
    const float full = std::min(std::max(mCurrent.size, 0.0f), GaussianKernel::kMaxSigma);
    RenderSettings* settings = manager ? manager->getSettings() : nullptr;
    const float sigma = std::round(settings ? settings->convertByResolutionRatio(full) : full);
    const float ratio = settings ? settings->convertByResolutionRatio(1.0f) : 1.0f;
    int64_t radius = GaussianKernel::sampleRadius(sigma);
    // At a reduced preview the reach is taken from the full-size sigma and scaled, because sigma
    // has been rounded at preview size: a full 41 at ratio 0.5 becomes 21, not 20.5. The radius
    // stays at least 1.
    if (ratio > 0 && ratio < 1 && sigma >= 1)
        radius = std::max<int64_t>(std::llround(GaussianKernel::sampleRadius(std::round(full)) * ratio), 1);
    // The radius is the full one in reduced pixels.
    const int64_t reducedRadius = std::max<int64_t>((radius + factor - 1) / factor, 1);
    const float reduced = reducedSigma(sigma, factor);
    // The factor is part of the shader's text, so the new value is stored before the program is
    // marked stale; downSource reads it when the text is made again.
    if (factor != mDownFactor) {
        mDownFactor = factor;
        mDown.markStale();
    }
    if (reducedRadius != mKernelRadius || reduced != mKernelSigma) {
        mKernelRadius = reducedRadius;
        mKernelSigma = reduced;
        mKernel.markStale();
    }
    const int rw = reducedSize(w, factor), rh = reducedSize(h, factor);
    // Makes a destination the current target, reusing the style's own one while its size fits.
    // Otherwise the old one is deleted and the new one kept in its place, to be freed by
    // deletePasses or unprepare.
    auto push = [&](GLRenderDestination*& own) {
        if (own && own->width() == rw && own->height() == rh) {
            buffers->pushDestination(own);
        } else {
            delete own;
            own = buffers->pushDestination(rw, rh);
        }
    };
    mQuad.make(PassQuad::fullScreenFan());
    // Blending is off and every pass covers every pixel: no clears needed.
    push(mReduced[0]);
    drawQuad(mDown, mQuad, {{"texture", mLayerTexture.id}}, [&](GLShader& shader) {
        shader.setUniform1f("flip", 1.0f);
        shader.setUniform1f("flipLayer", mLayerTexture.flipped ? -1.0f : 1.0f);
        shader.setUniform2f("texel", 1.0f / float(w), 1.0f / float(h));
        shader.setUniform2f("reducedSize", float(rw), float(rh));
    });
    buffers->popDestination(false);
    auto along = [&](float dx, float dy) {
        return [=](GLShader& shader) {
            shader.setUniform2f("viewSize", float(rw), float(rh));
            shader.setUniform2f("texelOffset", dx, dy);
            shader.setUniform1f("finalPass", 0);
        };
    };
    // Two destinations are enough for three passes: the mean goes into the first, the vertical
    // blur reads it into the second, and the horizontal blur writes back over the first. Each
    // target is popped before it is read, as a texture must not be read while it is being drawn
    // to.
    push(mReduced[1]);
    drawQuad(mKernel, mQuad, {{"texture", mReduced[0]->grabTextureForRead(false)}}, along(0, 1));
    buffers->popDestination(false);
    push(mReduced[0]);
    drawQuad(mKernel, mQuad, {{"texture", mReduced[1]->grabTextureForRead(false)}}, along(1, 0));
    buffers->popDestination(false);
    return mReduced[0]->grabTextureForRead(false);
}

void DropShadowLayerStyle::drawSelf(GLTexture input, const TimeUnit& time) {
    RenderComp* comp = mParent ? mParent->parentComp() : nullptr;
    GLFrameBufferManager* frameBuffers = mParent ? mParent->frameBufferManager() : nullptr;
    if (!comp || !frameBuffers || !mBlur || input.id == 0) return;
    RenderManager* manager = mParent->manager();
    const bool whole = manager && manager->wholeFrameDrawing();
    const float w = static_cast<float>(comp->width(true));
    const float h = static_cast<float>(comp->height(true));
    // Reset first, so that it says 1 whenever the reduced blur was not used, also when blurReduced
    // gave nothing.
    mLastReduction = 1;
    uint32_t shadow = 0;
    // Where a point of the frame lies in the blurred picture.
    Vec2 scale(1, 1), shift(0, 0);
    if (!whole) {
        // The same clamping, scaling and rounding as in blurReduced, so that the factor is chosen
        // from the sigma that is then blurred.
        const float full = std::min(std::max(mCurrent.size, 0.0f), GaussianKernel::kMaxSigma);
        const float sigma = std::round(manager ? manager->getSettings()->convertByResolutionRatio(full) : full);
        const int factor = reductionFor(sigma);
        if (factor > 1) shadow = blurReduced(factor);
        if (shadow) {
            mLastReduction = factor;
            const int rw = reducedSize(static_cast<int>(w), factor), rh = reducedSize(static_cast<int>(h), factor);
            // Leaves out the extra block on each side. For a width of 1920 at factor 8 the reduced
            // width is 242: the scale is 240/242 and the shift 1/242, so the frame's edges fall at
            // 1/242 and 241/242. A full-size blur keeps scale 1 and shift 0.
            scale = Vec2(w / float(rw * factor), h / float(rh * factor));
            shift = Vec2(1.0f / float(rw), 1.0f / float(rh));
        }
    }
    // Reached when the sigma is too small for reduction, when the reduced blur failed, or when
    // whole frames are drawn.
    if (!shadow) {
        mBlur->setColor(mCurrent.color);
        mBlur->draw(mLayerTexture, time);
        if (whole) {
            drawInTwoBlends(input, mBlur->getOutputTexture(), time);
            return;
        }
        shadow = mBlur->getOutputTexture().id;
    }
    const GLTexture beneath = mBackgroundTexture;
    // All three are written into the shader's text. The picture beneath counts just by being there
    // or not, so another texture needs no new program, while any change in the filter's text does.
    if (mCurrent.blendMode != mCompositeMode || (beneath.id != 0) != mCompositeBeneath ||
        mInputFilter.glsl != mFilterBuilt) {
        mCompositeMode = mCurrent.blendMode;
        mCompositeBeneath = beneath.id != 0;
        mFilterBuilt = mInputFilter.glsl;
        mComposite.markStale();
    }
    mQuad.make(PassQuad::fullScreenFan());
    drawQuad(mComposite, mQuad,
             {{"inputTexture", input.id}, {"shadowTexture", shadow}, {"backgroundTexture", beneath.id}},
             [&](GLShader& shader) {
                 // The frame's own places; only the reads of the input and
                 // of the picture beneath follow how they lie.
                 shader.setUniform1f("flip", 1.0f);
                 shader.setUniform1f("flipInput", input.flipped ? -1.0f : 1.0f);
                 shader.setUniform1f("flipBackground", beneath.flipped ? -1.0f : 1.0f);
                 shader.setUniform4f("color", mCurrent.color);
                 // The matrix holds pixels and the shader works in fractions of the frame: 96
                 // pixels of 1920 become 0.05. An empty frame gives 0 instead of a division by
                 // zero.
                 shader.setUniform2f("offset", w > 0 ? mOffset.m02 / w : 0.0f, h > 0 ? mOffset.m12 / h : 0.0f);
                 shader.setUniform2f("shadowScale", scale.x, scale.y);
                 shader.setUniform2f("shadowShift", shift.x, shift.y);
                 // The filter's own uniforms are set last, on the same program its text was built
                 // into.
                 if (mInputFilter.uniforms) mInputFilter.uniforms(shader);
             });
}

// Draws the shadow over the background into a destination of its own, then the input over that.
// Without a destination nothing is drawn.
void DropShadowLayerStyle::drawInTwoBlends(GLTexture input, GLTexture blurred, const TimeUnit& time) {
    RenderComp* comp = mParent->parentComp();
    GLFrameBufferManager* frameBuffers = mParent->frameBufferManager();
    GLRenderDestination* shadow = comp->generateDestination();
    if (!shadow) return;
    frameBuffers->pushDestination(shadow);
    OpenGLSuite* gl = Driver::GL();
    gl->glClear(GL_COLOR_BUFFER_BIT);
    const float w = static_cast<float>(comp->width(true));
    const float h = static_cast<float>(comp->height(true));
    // The shadow's alpha is applied here, where the composite shader multiplies by color.a.
    mShadowBlend->setAlpha(mCurrent.color.a(), true);
    mShadowBlend->setSourceTextureSize(Vec2(w, h));
    mShadowBlend->setTransForm(mOffset);
    mShadowBlend->setProjection(comp->compOrthoProjectionMatrix());
    mShadowBlend->setPreviousTexture(mBackgroundTexture);
    mShadowBlend->setBlendMode(mCurrent.blendMode);
    mShadowBlend->draw(blurred, time);
    // Ends drawing into the shadow's destination, so that the second blend draws to the earlier
    // target and can read the shadow as its previous picture.
    frameBuffers->popDestination(false);

    mBlend->setBlendMode(BlendModeNormal);
    mBlend->setAlpha(1.0f);
    mBlend->setPreviousTexture(GLTexture(shadow->grabTextureForRead(false), false));
    mBlend->setViewSize(static_cast<int>(w), static_cast<int>(h));
    mBlend->setSourceTextureSize(static_cast<int>(w), static_cast<int>(h));
    mBlend->setProjection(comp->compOrthoProjectionMatrix());
    mBlend->draw(input, time);
    // Handed back after the last draw that reads it; sooner, the composition could give it out
    // again.
    comp->restoreDestination(shadow);
}

// Lets go of programs, quad and reduced destinations but keeps the three pass objects, so the blur
// keeps the rows it was given. The nulled destinations make the next reduced blur create new ones.
void DropShadowLayerStyle::unprepare() {
    RenderPass::unprepare();
    if (mBlur) mBlur->unprepare();
    if (mBlend) mBlend->unprepare();
    if (mShadowBlend) mShadowBlend->unprepare();
    mComposite.release();
    mDown.release();
    mKernel.release();
    mQuad.release();
    for (GLRenderDestination*& reduced : mReduced) {
        delete reduced;
        reduced = nullptr;
    }
}

} // namespace Core
} // namespace ZKVideoEngine
