#pragma once
// An off-screen drawing target: a frame buffer with a colour texture on
// colour attachment 0 and optional extra attachments (depth, stencil).

#include "engine/gl/GLBase.h"

#include <cstdint>
#include <map>
#include <utility>

namespace ZKVideoEngine {
namespace Core {

class GLRenderDestination : public GLBase {
public:
    // The GL attachment point itself (GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT).
    using Attachment = uint32_t;

    // framebuffer >= 0: that frame buffer is used and never deleted, and no
    // colour texture is attached to it (0 is the window surface). Otherwise a
    // frame buffer is made. texture >= 0 (or a given frame buffer): that texture
    // with that ownership; otherwise an RGBA texture of width x height is made
    // and owned.
    GLRenderDestination(int width, int height, int texture, bool ownsTexture, int framebuffer);
    virtual ~GLRenderDestination();
    GLRenderDestination(const GLRenderDestination&) = delete;
    GLRenderDestination& operator=(const GLRenderDestination&) = delete;

    // Binds the frame buffer (attaching the colour texture when it is not),
    // logs an incomplete frame buffer and sets the viewport to the size.
    void bindDestination();
    // The colour texture; with detach, first takes it off the frame buffer so
    // it can be sampled while drawing elsewhere (the next bind attaches it again).
    uint32_t grabTextureForRead(bool detach);
    // Replaces the colour texture (deleting an owned one); attachNow attaches it
    // to the frame buffer bound now, else the next bind does.
    void setTexture(uint32_t texture, bool ownsTexture, bool attachNow);
    // Attaches a texture or render buffer at the point of the bound frame buffer.
    void setAttachment(Attachment point, int id, bool isTexture);
    void removeAttachment(Attachment point);
    // Drops this destination's depth and stencil attachments and applies every
    // attachment of the other one.
    void copyAttachment(GLRenderDestination* other);

    int width() const { return mWidth; }
    int height() const { return mHeight; }
    uint32_t framebuffer() const { return mFramebuffer; }
    bool textureAttached() const { return mTextureAttached; }
    bool ownsTexture() const { return mOwnsTexture; }
    bool externalFramebuffer() const { return mExternalFramebuffer; }
    const std::map<Attachment, std::pair<int32_t, bool>>& attachments() const { return mAttachments; }

private:
    uint32_t mFramebuffer = 0;
    uint32_t mTexture = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    bool mTextureAttached = false;
    bool mOwnsTexture = false;
    bool mExternalFramebuffer = false;
    std::map<Attachment, std::pair<int32_t, bool>> mAttachments; // point -> (id, isTexture)
};

} // namespace Core
} // namespace ZKVideoEngine
