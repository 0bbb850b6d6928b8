// Render destinations, the destination stack and the stencil-buffer pool.
// Read-back tolerance: exact (clears only).

#include "engine/gl/Driver.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/gl/StencilBuffer.h"
#include "support/GLTestEnv.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

using namespace ZKVideoEngine::Core;
using zktest::Rgba8;

namespace {

// Reads one value of GL's own state, so the tests compare what a destination or the pool reports
// with what the context really holds. Bindings belong to the context and not to the C++ objects,
// which is why they are read right after a bind, a pop or a destructor. Starting from 0 gives a
// defined result if glGetIntegerv fails and writes nothing. There is room for one integer here:
// GL_VIEWPORT writes four and is read into an array instead.
GLint integer(GLenum what) {
    GLint v = 0;
    Driver::GL()->glGetIntegerv(what, &v);
    return v;
}

// Clears the frame buffer that is bound at the moment, so callers bind their destination first. A
// clear needs no shader and ignores the viewport, and components of 0 or 1 give exact bytes, which
// allows a read-back tolerance of 0.
void clearTo(float r, float g, float b, float a) {
    Driver::GL()->glClearColor(r, g, b, a);
    Driver::GL()->glClear(GL_COLOR_BUFFER_BIT);
}

using GLRenderDestinationTest = zktest::GLTest;

TEST_F(GLRenderDestinationTest, OwnTextureIsAttachedOnFirstBindAndCanBeDetached) {
    zktest::LogRecorder log;
    OpenGLSuite* gl = Driver::GL();
    {
        // -1 with the flag true gives the destination a texture of its own, and -1 as the last
        // argument a frame buffer of its own. The inner block ends its life before the checks that
        // follow.
        GLRenderDestination d(8, 4, -1, true, -1);
        EXPECT_FALSE(d.textureAttached());
        EXPECT_TRUE(d.ownsTexture());
        // Making the texture must leave GL_TEXTURE_2D at 0, or a later texture call elsewhere
        // would land on it.
        EXPECT_EQ(0, integer(GL_TEXTURE_BINDING_2D));
        d.bindDestination();
        EXPECT_TRUE(d.textureAttached());
        EXPECT_EQ(static_cast<GLint>(d.framebuffer()), integer(GL_FRAMEBUFFER_BINDING));
        // GL_VIEWPORT writes x, y, width and height, so indices 2 and 3 hold the size that
        // bindDestination() set: 8 by 4.
        GLint viewport[4] = {0};
        gl->glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(8, viewport[2]);
        EXPECT_EQ(4, viewport[3]);
        clearTo(0, 0, 1, 1);

        // Puts a binding in place that differs from the destination's. With d still bound, a grab
        // that left d's frame buffer bound would go unnoticed.
        gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // true detaches the texture while handing out its name. Sampling a texture that is also
        // attached to the frame buffer being drawn to gives undefined results in GL.
        const uint32_t texture = d.grabTextureForRead(true);
        EXPECT_FALSE(d.textureAttached());
        EXPECT_EQ(0, integer(GL_FRAMEBUFFER_BINDING)) << "the caller's binding comes back";
        // (7, 3) is the last pixel of an 8 by 4 texture, so the clear is shown to have reached the
        // far corner.
        EXPECT_TRUE(zktest::rgbaNear(zktest::readTexture(texture, 8, 4).at(7, 3), {0, 0, 255, 255}, 0));

        d.bindDestination(); // attaches again
        EXPECT_TRUE(d.textureAttached());
        EXPECT_EQ(static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE), gl->glCheckFramebufferStatus(GL_FRAMEBUFFER));
        EXPECT_FALSE(log.contains("framebuffer incomplete"));

        // Handing it its own texture again used to delete the texture it kept.
        d.setTexture(texture, true, false);
        // glIsTexture answers GL_TRUE only while the object exists, so it tells a kept texture
        // from a deleted one whose name is still stored.
        EXPECT_EQ(GL_TRUE, gl->glIsTexture(texture));
        EXPECT_EQ(texture, d.grabTextureForRead(false));
    }
    EXPECT_EQ(0, integer(GL_FRAMEBUFFER_BINDING)) << "a bound frame buffer is unbound before deletion";
    EXPECT_EQ(0u, zktest::glError());
}

TEST_F(GLRenderDestinationTest, GivenFrameBufferZeroIsNeverDeletedNorAttachedTo) {
    {
        // The last argument 0 names the window's frame buffer, which counts as external. There is
        // no texture behind it, so grabTextureForRead() returns 0.
        GLRenderDestination window(width(), height(), -1, false, 0);
        EXPECT_TRUE(window.externalFramebuffer());
        EXPECT_EQ(0u, window.grabTextureForRead(true));
        // A 1 by 1 viewport makes the check below meaningful: the full width can then only come
        // from bindDestination().
        Driver::GL()->glViewport(0, 0, 1, 1);
        window.bindDestination();
        GLint viewport[4] = {0};
        Driver::GL()->glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(width(), viewport[2]);
        EXPECT_FALSE(window.textureAttached());
        clearTo(1, 0, 0, 1);
    }
    // Attaching a texture while frame buffer 0 is bound raises GL_INVALID_OPERATION, so an attempt
    // would show up here.
    EXPECT_EQ(0u, zktest::glError()) << "nothing was attached to or deleted from frame buffer 0";
    EXPECT_TRUE(zktest::rgbaNear(zktest::readFramebuffer(0, width(), height()).at(1, 1), {255, 0, 0, 255}, 0));
}

TEST_F(GLRenderDestinationTest, GivenTextureIsNotOwnedAndIncompleteIsLogged) {
    zktest::LogRecorder log;
    // Starts as transparent black, so the green read at the end can only come from the clear
    // through d.
    uint32_t texture = zktest::makeSolidTexture(4, 4, {0, 0, 0, 0});
    {
        GLRenderDestination d(4, 4, static_cast<int>(texture), false, -1);
        d.bindDestination();
        clearTo(0, 1, 0, 1);
        d.setTexture(0, false, true); // nothing on colour attachment 0 now
        d.bindDestination();
        // The count is 1 because the first bind, with the texture attached, was complete and
        // logged nothing. The message carries the frame buffer's name, so it must come from this
        // destination.
        EXPECT_EQ(1u, log.count("framebuffer incomplete:" + std::to_string(d.framebuffer())));
    }
    // d was told that it does not own the texture, so neither setTexture(0, ...) nor the
    // destructor may delete it. The test does that itself at the end.
    EXPECT_EQ(GL_TRUE, Driver::GL()->glIsTexture(texture));
    EXPECT_TRUE(zktest::rgbaNear(zktest::readTexture(texture, 4, 4).at(2, 2), {0, 255, 0, 255}, 0));
    zktest::deleteTexture(texture);
}

TEST_F(GLRenderDestinationTest, StencilAttachmentIsUsedAndCopied) {
    OpenGLSuite* gl = Driver::GL();
    // Locals are destroyed in reverse order, so b and a let go of the render buffer before the
    // pool goes.
    GLFrameBufferManager pool;
    StencilBuffer* stencil = pool.getStencilBuffer(4, 4);
    GLRenderDestination a(4, 4, -1, true, -1);
    // The status and attachment queries below ask about whatever is bound to GL_FRAMEBUFFER, so a
    // has to be bound and stays so until b takes over.
    a.bindDestination();
    a.setAttachment(GL_STENCIL_ATTACHMENT, stencil->renderbuffer, false);
    EXPECT_EQ(static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE), gl->glCheckFramebufferStatus(GL_FRAMEBUFFER));
    GLint stencilBits = 0;
    gl->glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                                              GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencilBits);
    EXPECT_EQ(8, stencilBits);

    GLRenderDestination b(4, 4, -1, true, -1);
    b.bindDestination();
    // b gets the same render buffer as a, both in its own record and in GL, and not a new one of
    // the same size. The two checks below look at each side.
    b.copyAttachment(&a);
    ASSERT_EQ(1u, b.attachments().count(GL_STENCIL_ATTACHMENT));
    GLint name = 0;
    gl->glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    EXPECT_EQ(stencil->renderbuffer, name);

    b.removeAttachment(GL_STENCIL_ATTACHMENT);
    // name still holds the render buffer from the query above, so reading 0 shows that the
    // attachment is gone in GL too.
    gl->glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    EXPECT_EQ(0, name);
    EXPECT_TRUE(b.attachments().empty());
    b.removeAttachment(GL_DEPTH_ATTACHMENT); // nothing recorded: nothing done
    pool.releaseStencilBuffer(stencil);
    EXPECT_EQ(0u, zktest::glError());
}

using GLFrameBufferManagerTest = zktest::GLTest;

TEST_F(GLFrameBufferManagerTest, StackRebindsTheDestinationBelow) {
    GLFrameBufferManager manager;
    // An empty stack answers null from both calls, even when the pop asks for a deletion.
    EXPECT_EQ(nullptr, manager.popDestination(true));
    EXPECT_EQ(nullptr, manager.currentDestination());

    GLRenderDestination* below = manager.pushDestination(16, 8);
    GLRenderDestination* above = manager.pushDestination(4, 2);
    EXPECT_EQ(above, manager.currentDestination());
    EXPECT_EQ(static_cast<GLint>(above->framebuffer()), integer(GL_FRAMEBUFFER_BINDING));

    // true deletes the popped destination, so the returned pointer is fit for this comparison and
    // nothing more. The pop also brings back the viewport of the one below, 16 by 8.
    EXPECT_EQ(above, manager.popDestination(true));
    EXPECT_EQ(static_cast<GLint>(below->framebuffer()), integer(GL_FRAMEBUFFER_BINDING));
    GLint viewport[4] = {0};
    Driver::GL()->glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(16, viewport[2]);
    EXPECT_EQ(8, viewport[3]);

    // Popping the last one without deleting it binds the window and keeps it usable.
    EXPECT_EQ(below, manager.popDestination(false));
    EXPECT_EQ(0, integer(GL_FRAMEBUFFER_BINDING));
    const uint32_t framebuffer = below->framebuffer();
    // Popping with false leaves the object alive off the stack, so the same pointer can be pushed
    // again. The name taken before the loop must come back in both rounds.
    for (int frame = 0; frame < 2; ++frame) {
        manager.pushDestination(below);
        EXPECT_EQ(static_cast<GLint>(framebuffer), integer(GL_FRAMEBUFFER_BINDING)) << "same destination each frame";
        clearTo(1, 1, 0, 1);
        manager.popDestination(false);
    }
    EXPECT_TRUE(zktest::rgbaNear(zktest::readTexture(below->grabTextureForRead(false), 16, 8).at(3, 3),
                                 {255, 255, 0, 255}, 0));
    manager.pushDestination(below); // the manager deletes what is still on its stack
    EXPECT_EQ(0u, zktest::glError());
}

TEST_F(GLFrameBufferManagerTest, StencilBuffersAreLentAndReused) {
    GLFrameBufferManager manager;
    StencilBuffer* wide = manager.getStencilBuffer(100, 50);
    StencilBuffer* tall = manager.getStencilBuffer(50, 100);
    EXPECT_TRUE(wide->suitable(100, 50));
    // wide is only 50 high, so it cannot serve a height of 100, although both sizes have 5,000
    // pixels: each side counts, not the area.
    EXPECT_FALSE(wide->suitable(50, 100));
    manager.releaseStencilBuffer(wide);
    manager.releaseStencilBuffer(tall);
    manager.releaseStencilBuffer(wide); // already pooled
    manager.releaseStencilBuffer(nullptr);
    // Five requests and releases leave two entries. A pointer pooled twice could later be lent to
    // two borrowers at once, and null is ignored.
    EXPECT_EQ(2u, manager.pooledStencilBuffers());

    EXPECT_EQ(wide, manager.getStencilBuffer(100, 50));
    // The pool now holds just tall, which does not suit 100 by 50, so a new buffer is made and the
    // pooled count stays at 1.
    StencilBuffer* another = manager.getStencilBuffer(100, 50);
    EXPECT_NE(wide, another);
    EXPECT_EQ(1u, manager.pooledStencilBuffers()) << "the other size keeps its place";

    // Across frames the same buffer (and render buffer) comes back.
    const int32_t renderbuffer = wide->renderbuffer;
    for (int frame = 0; frame < 3; ++frame) {
        manager.releaseStencilBuffer(wide);
        wide = manager.getStencilBuffer(100, 50);
        EXPECT_EQ(renderbuffer, wide->renderbuffer);
    }
    EXPECT_EQ(0, integer(GL_RENDERBUFFER_BINDING)) << "the render buffer binding is left alone";
    // another was never handed back, so the pool holds no pointer to it that the deletion could
    // leave dangling.
    delete another; // a borrower may delete instead of handing back
    manager.releaseStencilBuffer(wide);
}

} // namespace
