#pragma once

#include "engine/render/RenderPass.h"

#include <cstdint>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class Brush;
class DrawableShape;
class FullScreenRenderPass;
class Shape;
class StencilBuffer;

// Cuts a layer's picture to a vector shape: one shape per frame, filled with
// the layer picture as an image-pattern brush into the mask's own
// destination, whose texture the layer then shows. Filling needs a stencil
// attachment, lent by the renderer's frame-buffer pool. GL thread only.
class MaskRender : public RenderPass {
public:
    // An adjustment layer's mask is built on its composition instead.
    explicit MaskRender(RenderLayer* layer);
    MaskRender(MaskRender& other);
    MaskRender& operator=(const MaskRender&) = delete;
    ~MaskRender() override;

    void drawSelf(GLTexture texture, const TimeUnit& time) override;
    void setParent(RenderLayer* parent) override;
    void contentLoaded() override;
    void unprepare() override;
    void prepareForFrame(const TimeUnit& time) override;
    // An array of mask paths from frame 0, or the name of a data file
    // holding {"index": first frame, "data": [...]}.
    void loadFromJson(const rapidjson::Value& value, Config* config) override;

    // Empties the drawable's content and the own shapes first.
    void setShapeData(const std::vector<Shape*>& shapes, bool takeOwnership);
    const std::vector<Shape*>& shapeData() const { return mShapeData; }
    bool isEnable() const { return mEnable; }
    void setEnable(bool enable) { mEnable = enable; }
    StencilBuffer* getStencilBuffer() const { return mStencilBuffer; }
    DrawableShape* getDrawableShape() const { return mDrawableShape; }
    bool isShapeInverse() const;
    void setShapeInverse(bool inverse);
    int32_t firstFrame() const { return mFirstFrame; }
    // A render buffer to fill through instead of the own stencil; -1 for none.
    void setExternalStencil(int32_t renderbuffer) { mExternalStencil = renderbuffer; }
    int32_t externalStencil() const { return mExternalStencil; }
    // The painter leaves the stencil non-zero inside the shape; a stencil
    // test that draws where it is 0 (an adjustment layer's) needs it the
    // other way round. Inverted masks keep the outside at 0 already.
    void setStencilZeroInside(bool on) { mStencilZeroInside = on; }
    // The shape drawn at that frame (first before, last after the data).
    Shape* shapeAtFrame(int64_t frame) const;

private:
    void makeBrushAndDrawable();
    void appendShapes(const rapidjson::Value& paths, Config* config);
    void deleteShapes();
    void invertStencil(GLTexture texture, const TimeUnit& time);

    Brush* mBrush = nullptr;
    std::vector<Shape*> mShapeData;
    bool mEnable = true;
    StencilBuffer* mStencilBuffer = nullptr;
    DrawableShape* mDrawableShape = nullptr;
    int32_t mFirstFrame = 0;
    int32_t mExternalStencil = -1;
    bool mStencilZeroInside = false;
    FullScreenRenderPass* mStencilPass = nullptr;
};

} // namespace Core
} // namespace ZKVideoEngine
