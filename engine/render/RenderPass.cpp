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
    mDestination = nullptr;
}

void RenderPass::prepareForFrame(const TimeUnit&) {}

void RenderPass::loadFromJson(const rapidjson::Value&, Config*) {}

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
    if (mUseNewDestination && frameBuffers) {
        if (!mDestination) mDestination = new GLRenderDestination(width(true), height(true), -1, true, -1);
        frameBuffers->pushDestination(mDestination);
        pushed = true;
        OpenGLSuite* gl = Driver::GL();
        gl->glClearColor(0, 0, 0, 0);
        gl->glClear(GL_COLOR_BUFFER_BIT);
    }
    drawSelf(texture, time);
    if (pushed) frameBuffers->popDestination(false);
    mSourceTexture = GLTexture();
}

bool RenderPass::hasAnimation() {
    return false;
}

void RenderPass::makeQuadBuffer(uint32_t& buffer, const float* vertices, size_t bytes) {
    if (buffer) return;
    OpenGLSuite* gl = Driver::GL();
    gl->glGenBuffers(1, &buffer);
    gl->glBindBuffer(GL_ARRAY_BUFFER, buffer);
    gl->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), vertices, GL_STATIC_DRAW);
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void RenderPass::drawQuad(GLShader* shader, uint32_t buffer, unsigned mode) {
    OpenGLSuite* gl = Driver::GL();
    gl->glBindBuffer(GL_ARRAY_BUFFER, buffer);
    if (shader->isBuilt()) {
        shader->setAttribute2fv(0, nullptr, 16);
        shader->setAttribute2fv(1, reinterpret_cast<const float*>(8), 16);
        gl->glDrawArrays(mode, 0, 4);
        shader->disableVertexAttributeArray(0);
        shader->disableVertexAttributeArray(1);
    }
    shader->unuseProgram();
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl->glActiveTexture(GL_TEXTURE0);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
}

void RenderPass::releaseQuad(GLShader*& shader, uint32_t& buffer) {
    delete shader;
    shader = nullptr;
    if (buffer) Driver::GL()->glDeleteBuffers(1, &buffer);
    buffer = 0;
}

} // namespace Core
} // namespace ZKVideoEngine
