/*
 * Runs the default frame step of a pass and holds the GL helpers that passes draw with. draw calls
 * the virtual drawSelf between pushing and popping the pass's own destination, and
 * getOutputTexture then hands that destination's texture to the next step. drawFullScreen goes
 * through drawQuad to drawProgram, which ends in endDraw. The own destination is made on first
 * need and lives until unprepare or the destructor.
 */
#include "engine/render/RenderPass.h"

#include "engine/gl/Driver.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/gl/GLShader.h"
#include "engine/render/RenderLayer.h"
#include "engine/render/RenderManager.h"

namespace ZKVideoEngine {
namespace Core {

RenderPass::RenderPass(RenderLayer* parent, bool useNewDestination, int width, int height)
    : mWidth(width), mHeight(height), mParent(parent), mUseNewDestination(useNewDestination) {}

// mDestination keeps its null initializer here, so a copy allocates its own on its first draw and
// two destructors never delete the same object.
RenderPass::RenderPass(const RenderPass& other)
    : GLBase(other),
      mWidth(other.mWidth),
      mHeight(other.mHeight),
      mParent(other.mParent),
      mUseNewDestination(other.mUseNewDestination) {}

RenderPass::~RenderPass() {
    delete mDestination;
}

void RenderPass::drawSelf(GLTexture, const TimeUnit&) {}

void RenderPass::setParent(RenderLayer* parent) {
    mParent = parent;
}

GLRenderDestination* RenderPass::getDestination() {
    return mDestination;
}

void RenderPass::contentLoaded() {}

void RenderPass::unprepare() {
    delete mDestination;
    // The null makes the next draw allocate again and keeps the destructor from deleting twice.
    mDestination = nullptr;
}

void RenderPass::prepareForFrame(const TimeUnit&) {}

void RenderPass::loadFromJson(const rapidjson::Value&, Config*) {}

// Dereferences mParent unchecked: width and height return before calling it when there is no
// parent.
int RenderPass::scaledSize(int size) const {
    // The preview resolution ratio belongs to the renderer's settings; a pass
    // whose layer is not (yet) in a scene keeps its full size.
    RenderManager* renderer = mParent->manager();
    return renderer ? renderer->getSettings()->convertByResolutionRatio(size) : size;
}

int RenderPass::width(bool scaled) const {
    if (!mParent) return mWidth;
    if (mWidth == 0) return mParent->width(scaled);
    return scaled ? scaledSize(mWidth) : mWidth;
}

int RenderPass::height(bool scaled) const {
    if (!mParent) return mHeight;
    if (mHeight == 0) return mParent->height(scaled);
    return scaled ? scaledSize(mHeight) : mHeight;
}

GLTexture RenderPass::getOutputTexture() {
    if (mUseNewDestination) {
        if (!mDestination) return GLTexture();
        return GLTexture(mDestination->grabTextureForRead(false), false);
    }
    // A pass without its own destination answers with its input, which is set only while draw
    // runs.
    return mSourceTexture;
}

GLTexture RenderPass::getSourceTexture() {
    return mSourceTexture;
}

void RenderPass::draw(GLTexture texture, const TimeUnit& time) {
    prepareForFrame(time);
    mSourceTexture = texture;
    // The destination stack is reached through the parent; a pass that draws
    // into its own destination without one has nowhere to push it.
    GLFrameBufferManager* frameBuffers = mParent ? mParent->frameBufferManager() : nullptr;
    bool pushed = false;
    bool cleared = false;
    if (mUseNewDestination && frameBuffers) {
        // The size is fixed here at the scaled values; a later setWidth or setHeight shows in the
        // destination only after unprepare has dropped it.
        if (!mDestination) mDestination = new GLRenderDestination(width(true), height(true), -1, true, -1);
        frameBuffers->pushDestination(mDestination);
        pushed = true;
        if (clearsOwnDestination()) {
            GLRenderDestination::clearBound();
            cleared = true;
        }
    }
    // The count is not tied to one program, so comparing it before and after covers whatever
    // programs drawSelf uses, those of nested passes included. A change from 3 to 5 marks this
    // draw as failed.
    const unsigned failedBefore = PassProgram::failedUses();
    drawSelf(texture, time);
    // A program that did not build drew nothing: an uncleared destination
    // would still show the frame before.
    mProgramFailed = PassProgram::failedUses() != failedBefore;
    // This has to come before the pop: clearBound acts on the bound destination, which after the
    // pop would be the caller's.
    if (pushed && !cleared && mProgramFailed) GLRenderDestination::clearBound();
    if (pushed) frameBuffers->popDestination(false);
    // The input is forgotten once the draw ends, so getSourceTexture is meaningful only inside it.
    mSourceTexture = GLTexture();
}

bool RenderPass::hasAnimation() {
    return false;
}

void RenderPass::setContractState() {
    OpenGLSuite* gl = Driver::GL();
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_DEPTH_TEST);
    gl->glDisable(GL_STENCIL_TEST);
    gl->glDisable(GL_SCISSOR_TEST);
    gl->glDepthFunc(GL_LESS);
    gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl->glUseProgram(0);
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl->glBindRenderbuffer(GL_RENDERBUFFER, 0);
    gl->glActiveTexture(GL_TEXTURE0);
    gl->glClearColor(0, 0, 0, 0);
}

void RenderPass::drawProgram(PassProgram& program, const PassTextures& textures, const SetUniforms& uniforms,
                             const DrawGeometry& geometry) {
    OpenGLSuite* gl = Driver::GL();
    gl->glDisable(GL_BLEND);
    // When the program cannot be used, the textures, uniforms and geometry are skipped, but
    // endDraw below still runs and the exit state is the same.
    if (program.use()) {
        GLShader& shader = *program.shader();
        for (size_t unit = 0; unit < textures.size(); ++unit) {
            shader.setUniformTexture(textures[unit].sampler, GL_TEXTURE_2D, static_cast<int>(textures[unit].id),
                                     static_cast<int>(unit));
        }
        if (uniforms) uniforms(shader);
        geometry(shader);
        // endDraw does not touch attribute arrays, so the two that the geometry may have enabled
        // are switched off here, while the shader is at hand.
        shader.disableVertexAttributeArray(0);
        shader.disableVertexAttributeArray(1);
    }
    endDraw(textures.size());
}

void RenderPass::drawFullScreen(PassProgram& program, PassQuad& quad, GLTexture input, bool flip,
                                const SetUniforms& uniforms) {
    quad.make(PassQuad::fullScreenFan());
    drawQuad(program, quad, {{"texture", input.id}}, [&](GLShader& shader) {
        shader.setUniform1f("flip", flip ? -1.0f : 1.0f);
        if (uniforms) uniforms(shader);
    });
}

void RenderPass::endDraw(size_t textureUnits) {
    OpenGLSuite* gl = Driver::GL();
    gl->glUseProgram(0);
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Unit 0 is unbound too when nothing was bound on it, as the passes
    // always left it.
    for (size_t unit = textureUnits == 0 ? 1 : textureUnits; unit-- > 0;) {
        gl->glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        gl->glBindTexture(GL_TEXTURE_2D, 0);
    }
}

void RenderPass::drawQuad(PassProgram& program, const PassQuad& quad, const PassTextures& textures,
                          const SetUniforms& uniforms) {
    drawProgram(program, textures, uniforms, [&quad](GLShader& shader) { quad.draw(shader); });
}

} // namespace Core
} // namespace ZKVideoEngine
