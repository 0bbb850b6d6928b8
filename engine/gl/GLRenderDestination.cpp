/*
 * Wraps a framebuffer and its colour texture as a place to draw into and later read from.
 * bindDestination attaches the texture when needed, and grabTextureForRead can detach it again for
 * sampling. A peer texture can be set as a source for copying pixel areas, and a postponed clear
 * is either carried out or dropped by settleDeferredClear. The clearing, copying and attachment
 * methods do not bind the destination for drawing themselves, so bindDestination has to come
 * first.
 */
#include "engine/gl/GLRenderDestination.h"

#include "core/Log.h"
#include "engine/gl/Driver.h"

namespace ZKVideoEngine {
namespace Core {

GLRenderDestination::GLRenderDestination(int w, int h, int texture, bool ownsTexture, int framebuffer)
    : mWidth(w), mHeight(h) {
    OpenGLSuite* gl = Driver::GL();
    // Framebuffer 0 is a valid external one, which is why negative values mean "create". An
    // external framebuffer is neither given a texture by bindDestination nor deleted by the
    // destructor.
    if (framebuffer >= 0) {
        mFramebuffer = static_cast<uint32_t>(framebuffer);
        mExternalFramebuffer = true;
    } else {
        gl->glGenFramebuffers(1, &mFramebuffer);
    }

    if (texture >= 0 || mExternalFramebuffer) {
        mTexture = texture >= 0 ? static_cast<uint32_t>(texture) : 0;
        mOwnsTexture = ownsTexture;
        return;
    }
    gl->glGenTextures(1, &mTexture);
    gl->glBindTexture(GL_TEXTURE_2D, mTexture);
    // A null pointer allocates storage with undefined contents, so the texture has to be cleared
    // or fully drawn before it is read.
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter needs mipmaps; with only level 0 present the texture would be
    // incomplete and could not be sampled.
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    mOwnsTexture = true;
}

GLRenderDestination::~GLRenderDestination() {
    OpenGLSuite* gl = Driver::GL();
    if (mOwnsTexture && mTexture != 0) gl->glDeleteTextures(1, &mTexture);
    // Only the helper framebuffer is deleted: the peer texture belongs to someone else.
    if (mPeerFramebuffer != 0) gl->glDeleteFramebuffers(1, &mPeerFramebuffer);
    if (!mExternalFramebuffer && mFramebuffer != 0) {
        GLint bound = 0;
        gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        if (static_cast<uint32_t>(bound) == mFramebuffer) gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl->glDeleteFramebuffers(1, &mFramebuffer);
    }
}

void GLRenderDestination::bindDestination() {
    OpenGLSuite* gl = Driver::GL();
    gl->glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    // Attaching is put off until the first bind and repeated only after the texture was detached
    // or replaced.
    if (!mExternalFramebuffer && !mTextureAttached) {
        gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mTexture, 0);
        mTextureAttached = true;
    }
    GLenum status = gl->glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) androidLogW("framebuffer incomplete:%d", static_cast<int>(mFramebuffer));
    gl->glViewport(0, 0, mWidth, mHeight);
}

uint32_t GLRenderDestination::grabTextureForRead(bool detach) {
    if (detach && mTextureAttached && !mExternalFramebuffer) {
        OpenGLSuite* gl = Driver::GL();
        GLint bound = 0;
        gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        // Sampling a texture while drawing into the framebuffer that holds it is undefined, so it
        // is detached here and the previous binding restored. The next bindDestination attaches it
        // again.
        gl->glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
        gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        gl->glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
        mTextureAttached = false;
    }
    return mTexture;
}

void GLRenderDestination::setTexture(uint32_t texture, bool ownsTexture, bool attachNow) {
    OpenGLSuite* gl = Driver::GL();
    // Handing the destination its own texture again must not delete it.
    if (mOwnsTexture && mTexture != 0 && mTexture != texture) gl->glDeleteTextures(1, &mTexture);
    mTexture = texture;
    mOwnsTexture = ownsTexture;
    // What was known about the old texture no longer holds: the peer is dropped, the whole area
    // counts as differing and a postponed clear is cancelled.
    mPeerTexture = 0;
    mDiffering = wholeArea();
    mClearDeferred = false;
    if (attachNow) {
        // Acts on whatever framebuffer is bound, so attachNow requires this destination to be
        // bound already.
        gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        mTextureAttached = true;
    } else {
        mTextureAttached = false;
    }
}

void GLRenderDestination::setPeerTexture(uint32_t texture, const PixelArea& differing) {
    mPeerTexture = texture;
    mDiffering = differing;
}

GLRenderDestination::PixelArea GLRenderDestination::wholeArea() const {
    PixelArea area;
    area.width = mWidth;
    area.height = mHeight;
    return area;
}

void GLRenderDestination::copyFromPeer(const PixelArea& area) {
    if (mPeerTexture == 0 || area.empty()) return;
    OpenGLSuite* gl = Driver::GL();
    if (mPeerFramebuffer == 0) gl->glGenFramebuffers(1, &mPeerFramebuffer);
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, mPeerFramebuffer);
    if (mPeerAttached != mPeerTexture) {
        gl->glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mPeerTexture, 0);
        mPeerAttached = mPeerTexture;
    }
    // Blits take corners, not sizes: an area at 10,20 of 30 x 40 runs to 40,60. Source and target
    // rectangles are equal, so pixels are copied one to one.
    const int x1 = area.x + area.width, y1 = area.y + area.height;
    gl->glBlitFramebuffer(area.x, area.y, x1, y1, area.x, area.y, x1, y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // bindDestination binds both the read and draw targets to this framebuffer; this puts the read
    // side back.
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, mFramebuffer);
}

void GLRenderDestination::settleDeferredClear(bool overwritten) {
    if (!mClearDeferred) return;
    // Reset before anything else, so a postponed clear is settled once. When the caller is about
    // to overwrite everything, no clearing is done and the differing area stays as it was.
    mClearDeferred = false;
    if (overwritten) return;
    clearArea(mDeferredArea, wholeArea());
    // Once this side is transparent it matches a transparent peer, so no difference remains;
    // against any other peer the whole area is taken as differing.
    mDiffering = mPeerTransparent ? PixelArea() : wholeArea();
}

void GLRenderDestination::clearBound() {
    OpenGLSuite* gl = Driver::GL();
    gl->glClearColor(0, 0, 0, 0);
    gl->glClear(GL_COLOR_BUFFER_BIT);
}

void GLRenderDestination::clearArea(const PixelArea& area, const PixelArea& whole) {
    if (area.empty()) return;
    OpenGLSuite* gl = Driver::GL();
    gl->glClearColor(0, 0, 0, 0);
    // True also when the area reaches past the edges: for a whole of 100 x 50 at 0,0, an area at
    // -5,0 of 110 x 50 ends at 105 and covers it.
    const bool all = area.x <= whole.x && area.y <= whole.y && area.x + area.width >= whole.x + whole.width &&
                     area.y + area.height >= whole.y + whole.height;
    if (all) {
        gl->glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    // glClear ignores the viewport but obeys the scissor, so that is what limits it. The scissor
    // test is off afterwards, whatever it was before.
    gl->glEnable(GL_SCISSOR_TEST);
    gl->glScissor(area.x, area.y, area.width, area.height);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    gl->glDisable(GL_SCISSOR_TEST);
}

void GLRenderDestination::setAttachment(Attachment point, int id, bool isTexture) {
    // Clears the point with the call matching its old kind, and drops the old record before the
    // new one is stored. The attached objects are not owned and never deleted here.
    removeAttachment(point);
    mAttachments[point] = std::make_pair(static_cast<int32_t>(id), isTexture);
    OpenGLSuite* gl = Driver::GL();
    if (isTexture) {
        gl->glFramebufferTexture2D(GL_FRAMEBUFFER, point, GL_TEXTURE_2D, static_cast<GLuint>(id), 0);
    } else {
        gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, point, GL_RENDERBUFFER, static_cast<GLuint>(id));
    }
}

void GLRenderDestination::removeAttachment(Attachment point) {
    auto it = mAttachments.find(point);
    if (it == mAttachments.end()) return;
    OpenGLSuite* gl = Driver::GL();
    // The second half of the pair tells a texture from a renderbuffer.
    if (it->second.second) {
        gl->glFramebufferTexture2D(GL_FRAMEBUFFER, point, GL_TEXTURE_2D, 0, 0);
    } else {
        gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, point, GL_RENDERBUFFER, 0);
    }
    mAttachments.erase(it);
}

void GLRenderDestination::copyAttachment(GLRenderDestination* other) {
    // Depth and stencil are dropped before the source is looked at, so passing null just removes
    // them.
    removeAttachment(GL_DEPTH_ATTACHMENT);
    removeAttachment(GL_STENCIL_ATTACHMENT);
    if (!other || other == this) return;
    for (const auto& entry : other->mAttachments) {
        // Only the names are passed on: both framebuffers then use the same depth or stencil
        // storage.
        setAttachment(entry.first, entry.second.first, entry.second.second);
    }
}

} // namespace Core
} // namespace ZKVideoEngine
