/*
 * Directs drawing at the top of a stack of destinations and lends stencil buffers from a pool. A
 * push binds the new destination and a pop binds the one below again, so the two have to pair up,
 * with the GL context current.
 */
#include "engine/gl/GLFrameBufferManager.h"

#include "engine/gl/Driver.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/gl/StencilBuffer.h"

#include <algorithm>

namespace ZKVideoEngine {
namespace Core {

GLFrameBufferManager::~GLFrameBufferManager() {
    for (GLRenderDestination* d : mDestinations) delete d;
    for (StencilBuffer* s : mStencilPool) delete s;
}

void GLFrameBufferManager::pushDestination(GLRenderDestination* destination) {
    if (!destination) return;
    destination->bindDestination();
    mDestinations.push_back(destination);
}

GLRenderDestination* GLFrameBufferManager::pushDestination(int width, int height) {
    // The -1 values make the destination create its own texture and framebuffer.
    GLRenderDestination* destination = new GLRenderDestination(width, height, -1, true, -1);
    pushDestination(destination);
    return destination;
}

GLRenderDestination* GLFrameBufferManager::popDestination(bool deleteIt) {
    if (mDestinations.empty()) return nullptr;
    GLRenderDestination* top = mDestinations.back();
    mDestinations.pop_back();
    // Deleted before the rebinding below, since its destructor may bind framebuffer 0. With
    // deleteIt the returned address must not be dereferenced.
    if (deleteIt) delete top;
    if (mDestinations.empty()) {
        Driver::GL()->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    } else {
        mDestinations.back()->bindDestination();
    }
    return top;
}

GLRenderDestination* GLFrameBufferManager::currentDestination() const {
    return mDestinations.empty() ? nullptr : mDestinations.back();
}

StencilBuffer* GLFrameBufferManager::getStencilBuffer(int width, int height) {
    for (auto it = mStencilPool.begin(); it != mStencilPool.end(); ++it) {
        if ((*it)->suitable(width, height)) {
            StencilBuffer* buffer = *it;
            mStencilPool.erase(it);
            return buffer;
        }
    }
    return new StencilBuffer(width, height);
}

void GLFrameBufferManager::releaseStencilBuffer(StencilBuffer* buffer) {
    if (!buffer) return;
    // A buffer pooled twice would be lent to two users and deleted twice by the destructor.
    if (std::find(mStencilPool.begin(), mStencilPool.end(), buffer) != mStencilPool.end()) return;
    mStencilPool.push_back(buffer);
}

} // namespace Core
} // namespace ZKVideoEngine
