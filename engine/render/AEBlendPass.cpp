#include "engine/render/AEBlendPass.h"

#include "engine/gl/Driver.h"
#include "engine/gl/GLShader.h"
#include "engine/render/BlendPassShader.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

// The layer quad in layer pixels (y down) placed by the affine transform,
// then moved into the composition's centred, y-up frame.
const char* kPlacement = R"(
uniform float affine[6];
uniform mat4 projection;
uniform vec2 size;
uniform vec2 viewPort;
vec4 place(vec2 position) {
    vec2 p = position * size;
    vec2 q = vec2(affine[0] * p.x + affine[2] * p.y + affine[4],
                  affine[1] * p.x + affine[3] * p.y + affine[5]);
    return projection * vec4(q.x - viewPort.x / 2.0, viewPort.y / 2.0 - q.y, 0.0, 1.0);
}
)";

// Unit square, y down: x, y, u, v.
const float kQuad[] = {
    1, 0, 1, 1,
    1, 1, 1, 0,
    0, 0, 0, 1,
    0, 1, 0, 0,
};

Mat4 viewProjection(int width, int height) {
    Mat4 projection;
    projection.setOrtho(-width / 2.0f, width / 2.0f, height / 2.0f, -height / 2.0f, -1, 100);
    return projection;
}

} // namespace

AEBlendPass::AEBlendPass(RenderLayer* parent) : RenderPass(parent, false, 0, 0) {
    mProjection.setOrtho(-0.5f, 0.5f, 0.5f, -0.5f, -1, 100);
}

AEBlendPass::AEBlendPass(const AEBlendPass& other)
    : RenderPass(other),
      mPreviousTexture(other.mPreviousTexture),
      mBlendMode(other.mBlendMode),
      mAlpha(other.mAlpha),
      mTransform(other.mTransform) {
    mSourceSize[0] = other.mSourceSize[0];
    mSourceSize[1] = other.mSourceSize[1];
    mViewSize[0] = other.mViewSize[0];
    mViewSize[1] = other.mViewSize[1];
    if (mViewSize[0] == 0 && mViewSize[1] == 0) mProjection.setIdentity();
    else mProjection = viewProjection(mViewSize[0], mViewSize[1]);
}

AEBlendPass::~AEBlendPass() = default;

ShaderSource AEBlendPass::shaderSource() const {
    return BlendPassShader::source(kPlacement, mPreviousTexture.id != 0 ? BlendPassShader::HasPrevious : 0, mBlendMode);
}

void AEBlendPass::setViewSize(int width, int height) {
    if (width == mViewSize[0] && height == mViewSize[1]) return;
    mViewSize[0] = width;
    mViewSize[1] = height;
    mProjection = viewProjection(width, height);
}

void AEBlendPass::setPreviousTexture(GLTexture previous) {
    // The flip flag is stored even when the id is the same: a texture name
    // re-used for a picture of the other orientation must be read that way.
    if ((previous.id == 0) != (mPreviousTexture.id == 0)) mProgram.markStale();
    mPreviousTexture = previous;
}

void AEBlendPass::setBlendMode(BlendMode mode) {
    if (mode == mBlendMode) return;
    mBlendMode = mode;
    mProgram.markStale();
}

void AEBlendPass::setSourceTextureSize(int width, int height) {
    mSourceSize[0] = width;
    mSourceSize[1] = height;
}

void AEBlendPass::prepareForFrame(const TimeUnit&) {
    mQuad.make(kQuad);
}

void AEBlendPass::unprepare() {
    RenderPass::unprepare();
    mQuad.release();
    mProgram.release();
}

void AEBlendPass::drawSelf(GLTexture texture, const TimeUnit&) {
    if (texture.id == 0 || !mQuad.made()) return;
    // The pass writes its result; it does not blend in GL.
    Driver::GL()->glDisable(GL_DEPTH_TEST);
    const float affine[6] = {mTransform.m00, mTransform.m10, mTransform.m01,
                             mTransform.m11, mTransform.m02, mTransform.m12};
    drawQuad(mProgram, mQuad, BlendPassShader::textures(texture, mPreviousTexture), [&](GLShader& shader) {
        BlendPassShader::setFlips(shader, texture, mPreviousTexture);
        shader.setUniform1fv("affine", affine, 6);
        shader.setUniformMatrix4f("projection", &mProjection, 1);
        shader.setUniform2f("size", static_cast<float>(mSourceSize[0]), static_cast<float>(mSourceSize[1]));
        shader.setUniform2f("viewPort", static_cast<float>(mViewSize[0]), static_cast<float>(mViewSize[1]));
        shader.setUniform1f("alpha", mAlpha);
    });
}

} // namespace Core
} // namespace ZKVideoEngine
