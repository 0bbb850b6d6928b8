#pragma once
// The public interface of a track that shows a resource: a media file, an
// application's GL texture or another composite of the edit, with reverse
// playback, a blend mode, a crop and a mask shape.

#include "edit/ZKVERenderTrack.h"
#include "edit/ZKVEShape.h"

namespace ZKEdit {

// The engine's blend modes, by the same numbers (0 normal ... 28 luminosity).
enum ZKVEBlendMode : int32_t {
    ZKVE_BLEND_NORMAL = 0,
    ZKVE_BLEND_MULTIPLY = 3,
    ZKVE_BLEND_ADD = 5,
    ZKVE_BLEND_SCREEN = 10,
    ZKVE_BLEND_OVERLAY = 11,
    ZKVE_BLEND_LUMINOSITY = 28,
};

class ZKVEMediaTrack : public virtual ZKVERenderTrack {
public:
    ~ZKVEMediaTrack() override = default;

    virtual bool isStaticImage() = 0;
    // Null while the track has none.
    virtual const ZKVEResource* resource() = 0;
    // Keeps the duration unless the new content is shorter. A refused or
    // failed change keeps the current resource.
    virtual bool replaceMediaResource(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) = 0;

    // Shows a width × height window of the content, placed by the transform
    // (content pixels to window pixels); the content's own size and the
    // identity show it whole.
    virtual void setCropData(int width, int height, const ZKVEAffine& transform) = 0;
    virtual ZKVEAffine cropTransform() = 0;
    virtual bool hasCrop() = 0;

    virtual void setBlendMode(ZKVEBlendMode mode) = 0;
    virtual ZKVEBlendMode blendMode() = 0;

    virtual void setPlayback(bool backwards) = 0;
    virtual bool isPlayback() = 0;

    // In track pixels; the track shows only inside it (outside with inverse).
    virtual void setMaskShape(const ZKVEShape& shape) = 0;
    // A copy of the mask; empty (no segments) without one.
    virtual ZKVEShape maskShape() = 0;
    virtual void setMaskShapeInverse(bool inverse) = 0;
    virtual bool hasMask() = 0;
    virtual bool isMaskShapeInverse() = 0;
    virtual void removeMaskShape() = 0;
    virtual void setMaskTransform(const ZKVEAffine& transform) = 0;
    // Identity until set, and again after removeMaskShape.
    virtual ZKVEAffine maskTransform() = 0;
};

} // namespace ZKEdit
