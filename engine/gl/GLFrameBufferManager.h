#pragma once
// One per renderer: the stack of bound destinations (drawing steps bracket
// their drawing with push and pop, so the step below finds its destination and
// viewport bound again) and a pool of stencil buffers to lend.

#include "engine/gl/GLBase.h"

#include <cstddef>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class GLRenderDestination;
class StencilBuffer;

class GLFrameBufferManager : public GLBase {
public:
    GLFrameBufferManager() = default;
    // Deletes every destination still on the stack and every pooled buffer.
    virtual ~GLFrameBufferManager();
    GLFrameBufferManager(const GLFrameBufferManager&) = delete;
    GLFrameBufferManager& operator=(const GLFrameBufferManager&) = delete;

    // Binds and pushes; the caller keeps ownership.
    void pushDestination(GLRenderDestination* destination);
    // Makes a destination with its own frame buffer and texture, binds and
    // pushes it; the caller owns it.
    GLRenderDestination* pushDestination(int width, int height);
    // Pops the top (deleting it when asked) and binds the new top, or frame
    // buffer 0 when the stack is empty. Null on an empty stack.
    GLRenderDestination* popDestination(bool deleteIt);
    GLRenderDestination* currentDestination() const;

    // The first pooled buffer of that size, or a new one; the caller owns it
    // until it hands it back (or deletes it).
    StencilBuffer* getStencilBuffer(int width, int height);
    void releaseStencilBuffer(StencilBuffer* buffer);

    size_t stackDepth() const { return mDestinations.size(); }
    size_t pooledStencilBuffers() const { return mStencilPool.size(); }

private:
    std::vector<GLRenderDestination*> mDestinations; // top last
    std::vector<StencilBuffer*> mStencilPool;        // owned
};

} // namespace Core
} // namespace ZKVideoEngine
