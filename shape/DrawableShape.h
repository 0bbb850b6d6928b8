#pragma once

#include "core/Mat4.h"
#include "core/Rect.h"
#include "engine/render/RenderPass.h"
#include "shape/ShapeVertexBuffer.h"

namespace ZKVideoEngine {
namespace Core {

class Affine;
class Brush;
class RenderLayer;
class Shape;
class ShapeFillCache;
class ShapePainter;
class ShapeStrokeCache;

enum DrawableShapeCapStyle {
    DrawableShapeCapRound = 0,
    DrawableShapeCapSquare = 1,
    DrawableShapeCapButt = 2,
};

enum DrawableShapeJoinStyle {
    DrawableShapeJoinRound = 0,
    DrawableShapeJoinBevel = 1,
    DrawableShapeJoinMiter = 2,
};

// A render pass that draws one shape with a fill and a stroke brush: the
// stroke settings, the shape's transforms, the fill and stroke geometry
// caches with their shared vertex buffer, and one painter per brush. The
// setters mark the geometry dirty only when a value really changes; the
// geometry is rebuilt on the next frame after that. Shapes overwrite their
// destination: nothing is blended. GL thread only.
class DrawableShape : public RenderPass {
public:
    explicit DrawableShape(RenderLayer* layer = nullptr, bool ownDestination = false);
    ~DrawableShape() override;
    static DrawableShape* create(RenderLayer* layer, bool ownDestination);

    DrawableShape(const DrawableShape&) = delete;
    DrawableShape& operator=(const DrawableShape&) = delete;

    void setContentShape(Shape* shape);
    void setFillBrush(Brush* brush);
    void setStrokeBrush(Brush* brush);
    void setAntiAlias(bool antiAlias);
    void setMiterLimit(float limit);
    void setStrokeWidth(float width);
    void setLineCap(DrawableShapeCapStyle cap);
    void setLineJoin(DrawableShapeJoinStyle join);
    // Changes below 1e-6 are ignored.
    void setInverseScale(float inverseScale);
    // Read at draw time; no rebuild.
    void setShapeInverse(bool inverse) { mShapeInverse = inverse; }
    void markShapeDirty() { mDirty = true; }

    Shape* getContentShape() const { return mContentShape; }
    Brush* getFillBrush() const { return mFillBrush; }
    Brush* getStrokeBrush() const { return mStrokeBrush; }
    bool getShapeInverse() const { return mShapeInverse; }
    bool getAntiAlias() const { return mAntiAlias; }
    float getInverseScale() const { return mInverseScale; }
    float getStrokeWidth() const { return mStrokeWidth; }
    float getMiterLimit() const { return mMiterLimit; }
    DrawableShapeJoinStyle getLineJoin() const { return mLineJoin; }
    DrawableShapeCapStyle getLineCap() const { return mLineCap; }
    bool isDirty() const { return mDirty; }
    void setDirty(bool dirty) { mDirty = dirty; }

    ShapeFillCache* getFillCache() const { return mFillCache; }
    ShapeStrokeCache* getStrokeCache() const { return mStrokeCache; }
    ShapeVertexBuffer* getVertexBuffer() { return &mVertexBuffer; }

    // Bounds of the stroke geometry with a stroke brush, else of the fill;
    // the content shape's box until the geometry has been built.
    Rect getBoundingBox();

    // The shape's own 2D transform, in top-left, y-down units of the
    // drawable's size; kept in the centred, y-up frame the vertices are
    // drawn in. It and the third transform set the inverse scale, so the
    // fringe stays one pixel wide on screen.
    void setLocalTransform(const Affine& transform);
    void setThirdTransform(const Mat4& transform);
    void setProjection(const Mat4& projection);
    const Mat4& getLocalTransform() const { return mLocalTransform; }
    // Both make the default projection first when there is none: the
    // orthographic box of the drawable's size.
    Mat4 getProjection();
    // projection x third x local.
    Mat4 getMVPTransform();

    void setParent(RenderLayer* parent) override;
    void prepareForFrame(const TimeUnit& time) override;
    void drawSelf(GLTexture texture, const TimeUnit& time) override;

    ShapePainter* getFillPainter() const { return mFillPainter; }
    ShapePainter* getStrokePainter() const { return mStrokePainter; }

private:
    void ensureProjection();
    void updateInverseScale();

    Shape* mContentShape;
    Brush* mStrokeBrush;
    Brush* mFillBrush;
    bool mShapeInverse;
    bool mAntiAlias;
    float mInverseScale;
    float mStrokeWidth;
    float mMiterLimit;
    Mat4* mThirdTransform;
    Mat4* mProjection;
    Mat4 mLocalTransform;
    DrawableShapeJoinStyle mLineJoin;
    DrawableShapeCapStyle mLineCap;
    ShapeFillCache* mFillCache;
    ShapeStrokeCache* mStrokeCache;
    ShapePainter* mFillPainter;
    ShapePainter* mStrokePainter;
    bool mDirty;
    ShapeVertexBuffer mVertexBuffer;
};

} // namespace Core
} // namespace ZKVideoEngine
