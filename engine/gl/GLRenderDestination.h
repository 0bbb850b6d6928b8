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

    // A rectangle of pixels in GL window coordinates (origin bottom left).
    struct PixelArea {
        int x = 0, y = 0, width = 0, height = 0;
        bool empty() const { return width <= 0 || height <= 0; }
        bool contains(const PixelArea& o) const {
            return o.empty() || (!empty() && o.x >= x && o.y >= y && o.x + o.width <= x + width &&
                                 o.y + o.height <= y + height);
        }
        // The bounding rectangle of both.
        static PixelArea unite(const PixelArea& a, const PixelArea& b) {
            if (a.empty()) return b;
            if (b.empty()) return a;
            PixelArea out;
            out.x = a.x < b.x ? a.x : b.x;
            out.y = a.y < b.y ? a.y : b.y;
            const int right = a.x + a.width > b.x + b.width ? a.x + a.width : b.x + b.width;
            const int top = a.y + a.height > b.y + b.height ? a.y + a.height : b.y + b.height;
            out.width = right - out.x;
            out.height = top - out.y;
            return out;
        }
    };

    // The other texture of a ping-pong pair (same size and format as the
    // colour texture), 0 for none, with the area outside which the two are
    // known to hold the same pixels. A pass that must redraw the peer
    // beneath its own picture needs to copy only that area. Replacing the
    // colour texture forgets both.
    void setPeerTexture(uint32_t texture, const PixelArea& differing);
    uint32_t peerTexture() const { return mPeerTexture; }
    const PixelArea& differingArea() const { return mDiffering; }
    void setDifferingArea(const PixelArea& area) { mDiffering = area; }
    PixelArea wholeArea() const;
    // Copies area of the peer texture into the colour texture as a block
    // transfer, which the GL does without running a shader; this frame
    // buffer must be bound, and is bound for reading again afterwards.
    void copyFromPeer(const PixelArea& area);

    // A clear of the colour texture put off until the next draw, which may
    // overwrite every pixel anyway. settleDeferredClear runs it (to
    // transparent black) unless overwritten; this frame buffer must be bound.
    // After the clear the texture differs from its peer everywhere, or, with
    // peerTransparent, nowhere. area: the part to clear, when the texture is
    // known to be transparent outside it (the whole texture when null).
    void deferClear(bool peerTransparent = false, const PixelArea* area = nullptr) {
        mClearDeferred = true;
        mPeerTransparent = peerTransparent;
        mDeferredArea = area ? *area : wholeArea();
    }
    // A clear to transparent black of area only, of the bound frame buffer.
    static void clearArea(const PixelArea& area, const PixelArea& whole);
    // A clear to transparent black of the whole bound frame buffer.
    static void clearBound();
    void settleDeferredClear(bool overwritten);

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
    uint32_t mPeerTexture = 0;
    // A frame buffer of its own to read the peer from, made on first copy.
    uint32_t mPeerFramebuffer = 0;
    uint32_t mPeerAttached = 0;
    PixelArea mDiffering;
    bool mClearDeferred = false;
    bool mPeerTransparent = false;
    PixelArea mDeferredArea;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    bool mTextureAttached = false;
    bool mOwnsTexture = false;
    bool mExternalFramebuffer = false;
    std::map<Attachment, std::pair<int32_t, bool>> mAttachments; // point -> (id, isTexture)
};

} // namespace Core
} // namespace ZKVideoEngine
