#include "effects/basic/GaussianBlurEffect.h"

#include "effects/basic/EffectFrame.h"
#include "effects/basic/GaussianKernel.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/gl/GLShader.h"
#include "engine/render/RenderLayer.h"

#include <algorithm>
#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

EffectRows blurRows() {
    return EffectRows("VE_Gaussian_Blur", EffectRows::Form::Number, {{"blur size", 0, 0, 100000}}, 1);
}

Color nilColor() {
    Color c;
    c.setNil();
    return c;
}

} // namespace

GaussianBlurEffect::GaussianBlurEffect(RenderLayer* layer)
    : RenderEffect(layer),
      mProgram([this] { return ShaderSource{getVertexFunction(), getFragmentFunction()}; }),
      mPremultiply([] { return ShaderSource{GaussianKernel::flipVertexShader(), GaussianKernel::premultiplyFragment()}; }),
      mRows(blurRows()),
      mTint(nilColor()) {}

GaussianBlurEffect::GaussianBlurEffect(RenderManager* renderer, bool useNewDestination)
    : RenderEffect(renderer, useNewDestination),
      mProgram([this] { return ShaderSource{getVertexFunction(), getFragmentFunction()}; }),
      mPremultiply([] { return ShaderSource{GaussianKernel::flipVertexShader(), GaussianKernel::premultiplyFragment()}; }),
      mRows(blurRows()),
      mTint(nilColor()) {}

GaussianBlurEffect::GaussianBlurEffect(const GaussianBlurEffect& other)
    : RenderEffect(other),
      mProgram([this] { return ShaderSource{getVertexFunction(), getFragmentFunction()}; }),
      mPremultiply([] { return ShaderSource{GaussianKernel::flipVertexShader(), GaussianKernel::premultiplyFragment()}; }),
      mRows(other.mRows),
      mTint(other.mTint),
      mSampleRadius(other.mSampleRadius),
      mSigma(other.mSigma),
      mFixedSize(other.mFixedSize) {}

GaussianBlurEffect::~GaussianBlurEffect() {
    delete mIntermediate;
    delete mPremultiplied;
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

} // namespace Core
} // namespace ZKVideoEngine
