/*
 * Blurs the alpha of a matte down into an intermediate destination and then across into the bound
 * one, with one generated program for both passes. setBlurScale comes before draw and marks the
 * program stale when the rounded sigma changes. The intermediate is owned here and kept between
 * draws of the same size.
 */
#include "effects/basic/KeyFeatherRender.h"

#include "engine/render/PassQuad.h"
#include "effects/basic/GaussianKernel.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/gl/GLShader.h"
#include "engine/render/ShaderTemplate.h"

#include <algorithm>
#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

const char kCopyFragment[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
void main() {
    gl_FragColor = texture2D(texture, textureCoords);
})";

} // namespace

// The first source function reads sigma and radius through this when it is called, so it follows
// later changes of size.
KeyFeatherRender::KeyFeatherRender()
    : RenderPass(nullptr, false, 0, 0), mProgram([this] { return ShaderSource{getVertexFunction(), getFragmentFunction()}; }),
      mCopy([] { return ShaderSource{ShaderTemplate::fullScreenVertex(), kCopyFragment}; }) {}

KeyFeatherRender::~KeyFeatherRender() {
    delete mIntermediate;
}

float KeyFeatherRender::calculateSampleRadiusAndSigmaFromPixel(float pixels) {
    mSigma = std::min(std::round(pixels), GaussianKernel::kMaxSigma);
    mRequestedSigma = mSigma;
    mSampleRadius = GaussianKernel::sampleRadius(mSigma);
    return mSigma;
}

void KeyFeatherRender::setBlurScale(float pixels) {
    // Past the largest kernel the feather stays at its largest.
    const float r = std::min(std::round(pixels), GaussianKernel::kMaxSigma);
    // The comparison is on the rounded value, so an animated feather going from 3.2 to 3.4 stays
    // at 3 and builds no new program.
    if (r == mRequestedSigma) return;
    mRequestedSigma = r;
    mSigma = r;
    mSampleRadius = GaussianKernel::sampleRadius(r);
    mProgram.markStale();
}

void KeyFeatherRender::unprepare() {
    mProgram.release();
    mCopy.release();
    delete mIntermediate;
    mIntermediate = nullptr;
}

// No flip is asked for, so the blur passes in draw set no such uniform.
std::string KeyFeatherRender::getVertexFunction() const {
    return GaussianKernel(mSampleRadius, mSigma).vertexShader(false);
}

std::string KeyFeatherRender::getFragmentFunction() const {
    return GaussianKernel(mSampleRadius, mSigma).alphaFragment();
}

void KeyFeatherRender::draw(PassQuad& quad, Vec2i size, unsigned texture, GLFrameBufferManager* manager) {
    if (mSampleRadius < 1) {
        // No kernel to feather with: the matte goes through as it is rather
        // than the layer vanishing.
        drawQuad(mCopy, quad, {{"texture", texture}}, [](GLShader& shader) { shader.setUniform1f("flip", 1); });
        return;
    }
    if (!manager || size.x <= 0 || size.y <= 0) return;
    // A destination of the right size is reused; otherwise the old one is deleted and the manager
    // makes and pushes a new one, which this pass keeps and later deletes.
    if (mIntermediate && mIntermediate->width() == size.x && mIntermediate->height() == size.y) {
        manager->pushDestination(mIntermediate);
    } else {
        delete mIntermediate;
        mIntermediate = manager->pushDestination(size.x, size.y);
    }
    auto uniforms = [&](float dx, float dy, float finalPass) {
        // The inner function copies its values, because dx, dy and finalPass are gone once the
        // outer one returns.
        return [=](GLShader& shader) {
            shader.setUniform2f("viewSize", float(size.x), float(size.y));
            shader.setUniform2f("texelOffset", dx, dy);
            shader.setUniform1f("finalPass", finalPass);
        };
    };
    drawQuad(mProgram, quad, {{"texture", texture}, {"srcTexture", texture}}, uniforms(0, 1, 0));
    manager->popDestination(false);
    // The second pass blurs the intermediate across but takes its colour from the original
    // texture, as the first pass kept only alpha.
    drawQuad(mProgram, quad, {{"texture", mIntermediate->grabTextureForRead(false)}, {"srcTexture", texture}},
              uniforms(1, 0, 1));
}

} // namespace Core
} // namespace ZKVideoEngine
