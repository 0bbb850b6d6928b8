/*
 * Composites a layer texture with a previous texture in one shader draw, the quad being placed by
 * a transform and a projection matrix. The setters only store state: those that alter the shader
 * text also mark the program stale, and the other values go out as uniforms in drawSelf.
 * prepareForFrame has to run before drawSelf, which draws nothing until the quad is made.
 */
#include "engine/render/AEBlendPass2.h"

#include "engine/gl/Driver.h"
#include "engine/gl/GLShader.h"
#include "engine/render/BlendPassShader.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

// The square -1..1 scaled to the layer's size and placed by its matrices.
const char* kPlacement = R"(
uniform mat4 projection;
uniform mat4 transform;
uniform vec2 size;
vec4 place(vec2 position) {
    return projection * transform * vec4(position * size * 0.5, 0.0, 1.0);
}
)";

// The square -1..1, y up: x, y, u, v.
const float kQuad[] = {
    1, 1, 1, 1,
    1, -1, 1, 0,
    -1, 1, 0, 1,
    -1, -1, 0, 0,
};

} // namespace

AEBlendPass2::AEBlendPass2(RenderLayer* parent) : RenderPass(parent, false, 0, 0) {}

// The program and the quad are left to their header initialisers. The program's callback captures
// this, so it must belong to the new object.
AEBlendPass2::AEBlendPass2(const AEBlendPass2& other)
    : RenderPass(other),
      mPreviousTexture(other.mPreviousTexture),
      mBlendMode(other.mBlendMode),
      mAlphaToOutput(other.mAlphaToOutput),
      mAlpha(other.mAlpha),
      mTransform(other.mTransform),
      mProjection(other.mProjection),
      mSourceSize(other.mSourceSize) {}

AEBlendPass2::~AEBlendPass2() = default;

// Only the alpha choice, the blend mode and the presence of a previous texture shape the text, so
// swapping one non-zero texture for another needs no new program.
ShaderSource AEBlendPass2::shaderSource() const {
    int variant = mAlphaToOutput ? BlendPassShader::LayerAlphaOut : BlendPassShader::SourceAlphaOut;
    if (mPreviousTexture.id != 0) variant |= BlendPassShader::HasPrevious | BlendPassShader::KeepTransparentLayer;
    return BlendPassShader::source(kPlacement, variant, mBlendMode);
}

void AEBlendPass2::setPreviousTexture(GLTexture previous) {
    // The flip flag is stored even for the same id (see AEBlendPass).
    if ((previous.id == 0) != (mPreviousTexture.id == 0)) mProgram.markStale();
    mPreviousTexture = previous;
}

void AEBlendPass2::setBlendMode(BlendMode mode) {
    if (mode == mBlendMode) return;
    mBlendMode = mode;
    mProgram.markStale();
}

void AEBlendPass2::setAlpha(float alpha, bool alphaToOutput) {
    mAlpha = alpha;
    // A new opacity is just a uniform; only a change of the flag selects another shader variant.
    if (alphaToOutput == mAlphaToOutput) return;
    mAlphaToOutput = alphaToOutput;
    mProgram.markStale();
}

void AEBlendPass2::prepareForFrame(const TimeUnit&) {
    mQuad.make(kQuad);
}

void AEBlendPass2::unprepare() {
    RenderPass::unprepare();
    mQuad.release();
    mProgram.release();
}

void AEBlendPass2::drawSelf(GLTexture texture, const TimeUnit&) {
    if (texture.id == 0 || !mQuad.made()) return;
    // The pass writes its result; it does not blend in GL.
    Driver::GL()->glDisable(GL_DEPTH_TEST);
    drawQuad(mProgram, mQuad, BlendPassShader::textures(texture, mPreviousTexture), [&](GLShader& shader) {
        BlendPassShader::setFlips(shader, texture, mPreviousTexture);
        shader.setUniformMatrix4f("projection", &mProjection, 1);
        shader.setUniformMatrix4f("transform", &mTransform, 1);
        // The shader halves this, so a size of 200 x 100 puts the corner (1, 1) at (100, 50)
        // before the matrices apply.
        shader.setUniform2f("size", mSourceSize);
        shader.setUniform1f("alpha", mAlpha);
    });
}

} // namespace Core
} // namespace ZKVideoEngine
