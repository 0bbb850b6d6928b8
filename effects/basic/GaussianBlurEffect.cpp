#include "effects/basic/GaussianBlurEffect.h"

#include "effects/basic/EffectFrame.h"
#include "effects/basic/GaussianKernel.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/gl/GLShader.h"
#include "engine/render/RenderLayer.h"
#include "engine/render/RenderManager.h"

#include <algorithm>
#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

EffectRows blurRows() {
    return EffectRows("VE_Gaussian_Blur", EffectRows::Form::Number, {{"blur size", 0, 0, 100000}}, 1);
}

// The 2 x 2 mean of the premultiplied input: four reads at the block's
// texel centres, premultiplied one by one.
const char kDownsampleFragment[] = R"(uniform sampler2D texture;
uniform highp vec2 sourceTexel;
varying vec2 textureCoords;
vec4 premultiplied(vec2 at) {
    vec4 c = texture2D(texture, at);
    return vec4(c.rgb * c.a, c.a);
}
void main() {
    highp vec2 d = sourceTexel * 0.5;
    gl_FragColor = 0.25 * (premultiplied(textureCoords + vec2(-d.x, -d.y)) + premultiplied(textureCoords + vec2(d.x, -d.y)) +
                           premultiplied(textureCoords + vec2(-d.x, d.y)) + premultiplied(textureCoords + vec2(d.x, d.y)));
})";

// The half-size blur read back up bilinearly; straight colour over its
// alpha, or the tint over it.
const char kUpsampleFragment[] = R"(uniform sampler2D texture;
uniform vec4 color;
uniform float tinted;
varying vec2 textureCoords;
void main() {
    vec4 s = texture2D(texture, textureCoords);
    vec4 straight = s.a > 0.0 ? vec4(s.rgb / s.a, s.a) : vec4(0.0);
    gl_FragColor = tinted > 0.5 ? vec4(color.rgb, s.a) : straight;
})";

// The kernel at 1/factor size: the means and the bilinear read widen the
// blur by their own variances ((f^2 - 1) / 12 and f^2 / 6 full-size pixels
// squared), taken off.
GaussianKernel reducedKernel(int64_t radius, float sigma, int factor) {
    const float f = float(factor);
    const float widened = (f * f - 1) / 12 + f * f / 6;
    const float reduced = std::sqrt(std::max(sigma * sigma - widened, f * f)) / f;
    return GaussianKernel(std::max<int64_t>((radius + factor - 1) / factor, 1), reduced);
}

// The 2 x 2 mean of an already premultiplied picture: one bilinear read at
// the block's corner.
const char kMeanFragment[] = R"(uniform sampler2D texture;
varying vec2 textureCoords;
void main() {
    gl_FragColor = texture2D(texture, textureCoords);
})";

Color nilColor() {
    Color c;
    c.setNil();
    return c;
}

} // namespace

ShaderSource GaussianBlurEffect::helperSource(Helper helper) {
    switch (helper) {
    case Helper::Premultiply: return {GaussianKernel::flipVertexShader(), GaussianKernel::premultiplyFragment()};
    case Helper::Mean: return {GaussianKernel::flipVertexShader(), kMeanFragment};
    case Helper::Downsample: return {GaussianKernel::flipVertexShader(), kDownsampleFragment};
    case Helper::Upsample: break;
    }
    return {GaussianKernel::flipVertexShader(), kUpsampleFragment};
}

ShaderSource GaussianBlurEffect::reducedSource(int factor) const {
    const GaussianKernel kernel = reducedKernel(mSampleRadius, mSigma, factor);
    return {kernel.vertexShader(true), kernel.colourFragment(false)};
}

GaussianBlurEffect::GaussianBlurEffect(RenderLayer* layer)
    : RenderEffect(layer),
      mRows(blurRows()),
      mTint(nilColor()) {}

GaussianBlurEffect::GaussianBlurEffect(RenderManager* renderer, bool useNewDestination)
    : RenderEffect(renderer, useNewDestination),
      mRows(blurRows()),
      mTint(nilColor()) {}

GaussianBlurEffect::GaussianBlurEffect(const GaussianBlurEffect& other)
    : RenderEffect(other),
      mRows(other.mRows),
      mTint(other.mTint),
      mSampleRadius(other.mSampleRadius),
      mSigma(other.mSigma),
      mFixedSize(other.mFixedSize) {}

GaussianBlurEffect::~GaussianBlurEffect() {
    delete mIntermediate;
    delete mPremultiplied;
    delete mHalfDown;
    delete mHalfAcross;
    delete mQuarterDown;
    delete mQuarterAcross;
}

void GaussianBlurEffect::loadFromJson(const rapidjson::Value& value, Config* config) {
    mRows.load(value, config);
}

void GaussianBlurEffect::addAnimation(float size) {
    mRows.add(&size);
}

float GaussianBlurEffect::calculateSampleRadiusAndSigmaFromPixel(float pixels) {
    mSigma = std::round(pixels);
    mSampleRadius = GaussianKernel::sampleRadius(mSigma);
    if (mSigma < 1) return mSigma;
    return std::sqrt(-2 * mSigma * mSigma * std::log(std::sqrt(6.2831855f * mSigma * mSigma) / 256.0f));
}

void GaussianBlurEffect::update(float pixels) {
    // Compared at preview size: the sigma kept is a preview one, so comparing
    // the full-size value would rebuild the kernel on every frame at any
    // other ratio.
    // Past the largest kernel the blur stays at its largest instead of
    // falling back to none. The cap is at full size, so a preview blurs as
    // the full picture does, scaled.
    if (!(pixels > 0)) pixels = 0;
    const float full = std::min(pixels, GaussianKernel::kMaxSigma);
    const float next = std::round(EffectFrame::scaled(*this, full));
    if (next == mSigma) return;
    mSigma = next;
    // The radius rule cuts a kernel off where its weight falls below a fixed
    // share, which is not the same cut at every sigma: a preview takes the
    // full-size radius scaled, so its kernel is the full one scaled (an odd
    // radius pairs its taps as well, the last pair being one tap).
    const float ratio = EffectFrame::scaled(*this, 1.0f);
    int64_t radius = GaussianKernel::sampleRadius(mSigma);
    if (ratio > 0 && ratio < 1 && mSigma >= 1) {
        radius = std::max<int64_t>(std::llround(GaussianKernel::sampleRadius(std::round(full)) * ratio), 1);
    }
    mSampleRadius = radius;
    mProgram.markStale();
    mHalfProgram.markStale();
    mQuarterProgram.markStale();
}

void GaussianBlurEffect::setBlurScale(float pixels) {
    mFixedSize = pixels;
    update(pixels);
}

void GaussianBlurEffect::setColor(const Color& color) {
    if (color.r() == mTint.r() && color.g() == mTint.g() && color.b() == mTint.b() && color.a() == mTint.a()) return;
    mTint = color;
    mProgram.markStale();
}

void GaussianBlurEffect::prepareForFrame(const TimeUnit& time) {
    RenderEffect::prepareForFrame(time);
    if (const float* row = mRows.row(EffectFrame::sourceFrame(*this, time))) {
        update(row[0]);
    } else if (mFixedSize >= 0) {
        // Again at each frame, so a later change of the preview ratio applies.
        update(mFixedSize);
    }
}

void GaussianBlurEffect::unprepare() {
    mProgram.release();
    mPremultiply.release();
    mHalfProgram.release();
    mQuarterProgram.release();
    mMean.release();
    delete mQuarterDown;
    mQuarterDown = nullptr;
    delete mQuarterAcross;
    mQuarterAcross = nullptr;
    mDownsample.release();
    mUpsample.release();
    delete mHalfDown;
    mHalfDown = nullptr;
    delete mHalfAcross;
    mHalfAcross = nullptr;
    delete mIntermediate;
    mIntermediate = nullptr;
    delete mPremultiplied;
    mPremultiplied = nullptr;
    RenderEffect::unprepare();
}

std::string GaussianBlurEffect::getVertexFunction() const {
    return GaussianKernel(mSampleRadius, mSigma).vertexShader(true);
}

std::string GaussianBlurEffect::getFragmentFunction() const {
    return GaussianKernel(mSampleRadius, mSigma).colourFragment(!mTint.isNil());
}

void GaussianBlurEffect::drawSelf(GLTexture texture, const TimeUnit&) {
    if (texture.id == 0) return;
    const float flip = EffectFrame::flipOf(texture);
    const bool tinted = !mTint.isNil();
    mQuad.make(PassQuad::fullScreenFan());
    mLastReduction = 1;
    if (mSampleRadius < 1) {
        drawQuad(mProgram, mQuad, {{"texture", texture.id}}, [&](GLShader& shader) {
            shader.setUniform4f("color", mTint);
            shader.setUniform1f("tinted", tinted ? 1.0f : 0.0f);
            shader.setUniform1f("flip", flip);
        });
        return;
    }
    GLFrameBufferManager* buffers = parent() ? parent()->frameBufferManager() : nullptr;
    if (!buffers) return;
    RenderManager* renderer = manager();
    if (mSigma >= kHalfSizeSigma && !(renderer && renderer->wholeFrameDrawing())) {
        drawReduced(texture, flip, EffectFrame::drawSize(*this), mSigma >= kQuarterSizeSigma ? 4 : 2);
        return;
    }
    // The premultiplied copy (none with a tint) and the one-way blur.
    const Vec2i size = fitTemporary(EffectFrame::drawSize(*this), tinted ? 1 : 2);
    if (size.x <= 0 || size.y <= 0) return;
    // Our own destinations, made anew only when the size changes.
    auto push = [&](GLRenderDestination*& own) {
        if (own && own->width() == size.x && own->height() == size.y) {
            buffers->pushDestination(own);
        } else {
            delete own;
            own = buffers->pushDestination(size.x, size.y);
        }
    };
    auto uniforms = [&](float dx, float dy, float passFlip, float finalPass) {
        return [=](GLShader& shader) {
            shader.setUniform2f("viewSize", float(size.x), float(size.y));
            shader.setUniform2f("texelOffset", dx, dy);
            if (tinted) shader.setUniform4f("color", mTint);
            shader.setUniform1f("flip", passFlip);
            shader.setUniform1f("finalPass", finalPass);
        };
    };
    // Blending is off and every pass covers every pixel: no clears needed.
    // A tint keeps only the blurred alpha, which needs no premultiplied copy.
    uint32_t first = texture.id;
    float firstFlip = flip;
    if (!tinted) {
        push(mPremultiplied);
        drawQuad(mPremultiply, mQuad, {{"texture", texture.id}},
                 [&](GLShader& shader) { shader.setUniform1f("flip", flip); });
        buffers->popDestination(false);
        first = mPremultiplied->grabTextureForRead(false);
        firstFlip = 1;
    }
    push(mIntermediate);
    drawQuad(mProgram, mQuad, {{"texture", first}}, uniforms(0, 1, firstFlip, 0));
    buffers->popDestination(false);
    drawQuad(mProgram, mQuad, {{"texture", mIntermediate->grabTextureForRead(false)}}, uniforms(1, 0, 1, 1));
}

void GaussianBlurEffect::drawReduced(GLTexture texture, float flip, const Vec2i& full, int factor) {
    GLFrameBufferManager* buffers = parent()->frameBufferManager();
    const Vec2i half = fitTemporary(Vec2i((full.x + 1) / 2, (full.y + 1) / 2), factor == 4 ? 3 : 2);
    if (half.x <= 0 || half.y <= 0 || full.x <= 0 || full.y <= 0) return;
    const Vec2i size = factor == 4 ? Vec2i((half.x + 1) / 2, (half.y + 1) / 2) : half;
    mLastReduction = factor;
    auto push = [&](GLRenderDestination*& own, const Vec2i& at) {
        if (own && own->width() == at.x && own->height() == at.y) {
            buffers->pushDestination(own);
        } else {
            delete own;
            own = buffers->pushDestination(at.x, at.y);
        }
    };
    auto uniforms = [&](float dx, float dy) {
        return [=](GLShader& shader) {
            shader.setUniform2f("viewSize", float(size.x), float(size.y));
            shader.setUniform2f("texelOffset", dx, dy);
            shader.setUniform1f("flip", 1);
            shader.setUniform1f("finalPass", 0);
        };
    };
    // Blending is off and every pass covers every pixel: no clears needed.
    push(mHalfDown, half);
    drawQuad(mDownsample, mQuad, {{"texture", texture.id}}, [&](GLShader& shader) {
        shader.setUniform1f("flip", flip);
        shader.setUniform2f("sourceTexel", 1.0f / float(full.x), 1.0f / float(full.y));
    });
    buffers->popDestination(false);
    GLRenderDestination** down = &mHalfDown;
    GLRenderDestination** across = &mHalfAcross;
    PassProgram* program = &mHalfProgram;
    if (factor == 4) {
        push(mQuarterDown, size);
        drawQuad(mMean, mQuad, {{"texture", mHalfDown->grabTextureForRead(false)}},
                 [&](GLShader& shader) { shader.setUniform1f("flip", 1); });
        buffers->popDestination(false);
        down = &mQuarterDown;
        across = &mQuarterAcross;
        program = &mQuarterProgram;
    }
    push(*across, size);
    drawQuad(*program, mQuad, {{"texture", (*down)->grabTextureForRead(false)}}, uniforms(0, 1));
    buffers->popDestination(false);
    push(*down, size);
    drawQuad(*program, mQuad, {{"texture", (*across)->grabTextureForRead(false)}}, uniforms(1, 0));
    buffers->popDestination(false);
    const bool tinted = !mTint.isNil();
    drawQuad(mUpsample, mQuad, {{"texture", (*down)->grabTextureForRead(false)}}, [&](GLShader& shader) {
        shader.setUniform4f("color", mTint);
        shader.setUniform1f("tinted", tinted ? 1.0f : 0.0f);
        shader.setUniform1f("flip", 1);
    });
}

} // namespace Core
} // namespace ZKVideoEngine
