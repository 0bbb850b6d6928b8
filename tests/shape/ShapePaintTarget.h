#pragma once
// A destination with a stencil attachment for the shape painting tests, and
// read-back addressed in shape coordinates (top-left origin, y down).

#include "core/TimeUnit.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/gl/StencilBuffer.h"
#include "shape/DrawableShape.h"
#include "support/GLStateContract.h"
#include "support/GLTestEnv.h"

namespace zktest {

class ShapePaintTarget {
public:
    ShapePaintTarget(int width, int height)
        : mWidth(width), mHeight(height), mDestination(width, height, -1, true, -1) {
        mStencil = mPool.getStencilBuffer(width, height);
        mDestination.bindDestination();
        mDestination.setAttachment(GL_STENCIL_ATTACHMENT, mStencil->renderbuffer, false);
    }
    ~ShapePaintTarget() {
        mDestination.bindDestination();
        mDestination.removeAttachment(GL_STENCIL_ATTACHMENT);
        mPool.releaseStencilBuffer(mStencil);
    }

    // Clears the destination to transparent black, draws one frame of the
    // drawable into it and reads it back.
    Pixels paint(ZKVideoEngine::Core::DrawableShape& shape) {
        ZKVideoEngine::Core::OpenGLSuite* gl = ZKVideoEngine::Core::Driver::GL();
        mDestination.bindDestination();
        gl->glClearColor(0, 0, 0, 0);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        GLStateContract contract;
        shape.draw(ZKVideoEngine::Core::GLTexture(), ZKVideoEngine::Core::TimeUnit());
        EXPECT_TRUE(contract.holds());
        return readFramebuffer(mDestination.framebuffer(), mWidth, mHeight);
    }

    // The pixel whose centre is (x + 0.5, y + 0.5) in shape coordinates.
    Rgba8 at(const Pixels& p, int x, int y) const { return p.at(x, mHeight - 1 - y); }

    int width() const { return mWidth; }
    int height() const { return mHeight; }

private:
    int mWidth;
    int mHeight;
    ZKVideoEngine::Core::GLFrameBufferManager mPool;
    ZKVideoEngine::Core::StencilBuffer* mStencil = nullptr;
    ZKVideoEngine::Core::GLRenderDestination mDestination;
};

// A drawable of the target's size without a layer above it.
inline void sizeDrawable(ZKVideoEngine::Core::DrawableShape& d, const ShapePaintTarget& t) {
    d.setWidth(t.width());
    d.setHeight(t.height());
}

} // namespace zktest
