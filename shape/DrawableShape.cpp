#include "shape/DrawableShape.h"

#include <cmath>

#include "core/Affine.h"
#include "engine/gl/Driver.h"
#include "shape/Shape.h"
#include "shape/ShapeFillCache.h"
#include "shape/ShapePainter.h"
#include "shape/ShapeStrokeCache.h"

namespace ZKVideoEngine {
namespace Core {

DrawableShape::DrawableShape(RenderLayer* layer, bool ownDestination)
    : RenderPass(layer, ownDestination, 0, 0), mContentShape(nullptr), mStrokeBrush(nullptr), mFillBrush(nullptr),
      mShapeInverse(false), mAntiAlias(false), mInverseScale(1.0f), mStrokeWidth(3.0f), mMiterLimit(10.0f),
      mThirdTransform(nullptr), mProjection(nullptr), mLocalTransform(true), mLineJoin(DrawableShapeJoinMiter),
      mLineCap(DrawableShapeCapButt), mFillCache(nullptr), mStrokeCache(nullptr), mFillPainter(nullptr),
      mStrokePainter(nullptr), mDirty(true) {
    mFillCache = new ShapeFillCache(this);
    mStrokeCache = new ShapeStrokeCache(this);
}

DrawableShape::~DrawableShape() {
    delete mFillCache;
    delete mStrokeCache;
    delete mFillPainter;
    delete mStrokePainter;
    delete mThirdTransform;
    delete mProjection;
}

DrawableShape* DrawableShape::create(RenderLayer* layer, bool ownDestination) {
    return new DrawableShape(layer, ownDestination);
}

void DrawableShape::setContentShape(Shape* shape) {
    if (shape == mContentShape) return;
    mContentShape = shape;
    mDirty = true;
}

void DrawableShape::setFillBrush(Brush* brush) {
    if (brush == mFillBrush) return;
    mFillBrush = brush;
    mDirty = true;
}

void DrawableShape::setStrokeBrush(Brush* brush) {
    if (brush == mStrokeBrush) return;
    mStrokeBrush = brush;
    mDirty = true;
}

void DrawableShape::setAntiAlias(bool antiAlias) {
    if (antiAlias == mAntiAlias) return;
    mAntiAlias = antiAlias;
    mDirty = true;
}

void DrawableShape::setMiterLimit(float limit) {
    if (limit == mMiterLimit) return;
    mMiterLimit = limit;
    mDirty = true;
}

void DrawableShape::setStrokeWidth(float width) {
    if (width == mStrokeWidth) return;
    mStrokeWidth = width;
    mDirty = true;
}

void DrawableShape::setLineCap(DrawableShapeCapStyle cap) {
    if (cap == mLineCap) return;
    mLineCap = cap;
    mDirty = true;
}

void DrawableShape::setLineJoin(DrawableShapeJoinStyle join) {
    if (join == mLineJoin) return;
    mLineJoin = join;
    mDirty = true;
}

void DrawableShape::setInverseScale(float inverseScale) {
    if (std::fabs(inverseScale - mInverseScale) <= 1e-6f) return;
    mInverseScale = inverseScale;
    mDirty = true;
}

Rect DrawableShape::getBoundingBox() {
    ShapeCache* cache = nullptr;
    if (mStrokeBrush != nullptr) {
        cache = mStrokeCache;
    } else if (mFillBrush != nullptr) {
        cache = mFillCache;
    } else {
        return Rect();
    }
    if (cache->getBounds() == Rect() && mContentShape != nullptr) cache->setBounds(mContentShape->getBbox());
    return cache->getBounds();
}

// The transform is given in top-left, y-down units; the vertices are drawn in
// the centred, y-up frame of the drawable's size, so it is carried over as
// C x M x C^-1 (the layers' own 2D-to-3D rule), C being that change of frame.
void DrawableShape::setLocalTransform(const Affine& transform) {
    Mat4 m(true);
    m.setWithAffine(transform);
    const Mat4 toCentred = Mat4::getAEToGLConversionMatrix(static_cast<float>(width(false)),
                                                           static_cast<float>(height(false)));
    Mat4 fromCentred;
    toCentred.getInverse(fromCentred);
    mLocalTransform = toCentred * m * fromCentred;
    updateInverseScale();
}

void DrawableShape::setThirdTransform(const Mat4& transform) {
    if (mThirdTransform == nullptr) {
        mThirdTransform = new Mat4(transform);
    } else {
        *mThirdTransform = transform;
    }
    updateInverseScale();
}

// Flattening and the fringe are measured in shape units; one over the
// transform's scale keeps them at their size in pixels.
void DrawableShape::updateInverseScale() {
    const Mat4 combined = mThirdTransform != nullptr ? *mThirdTransform * mLocalTransform : mLocalTransform;
    const float scale = combined.getAffine().averageScale();
    // A transform that collapses the shape would give an endless fringe;
    // the shape is invisible then anyway.
    if (!(scale > 1e-6f)) return;
    const float inverse = 1.0f / scale;
    if (std::fabs(mInverseScale - inverse) <= 1e-6f) return;
    mInverseScale = inverse;
    mDirty = true;
}

void DrawableShape::setProjection(const Mat4& projection) {
    if (mProjection == nullptr) {
        mProjection = new Mat4(projection);
    } else {
        *mProjection = projection;
    }
}

// Until the drawable knows its size there is no box to project.
void DrawableShape::ensureProjection() {
    if (mProjection != nullptr) return;
    const float w = static_cast<float>(width(false));
    const float h = static_cast<float>(height(false));
    if (w <= 0 || h <= 0) return;
    mProjection = new Mat4(true);
    // Top first: y = h/2 of the centred frame maps to the top of the clip box.
    mProjection->setOrtho(-w / 2, w / 2, h / 2, -h / 2, -1, 100);
}

Mat4 DrawableShape::getProjection() {
    ensureProjection();
    return mProjection != nullptr ? *mProjection : Mat4(true);
}

Mat4 DrawableShape::getMVPTransform() {
    Mat4 mvp = getProjection();
    if (mThirdTransform != nullptr) mvp = mvp * *mThirdTransform;
    return mvp * mLocalTransform;
}

void DrawableShape::setParent(RenderLayer* parent) {
    RenderPass::setParent(parent);
    if (mFillPainter != nullptr) mFillPainter->setParent(parent);
    if (mStrokePainter != nullptr) mStrokePainter->setParent(parent);
}

void DrawableShape::prepareForFrame(const TimeUnit& time) {
    RenderPass::prepareForFrame(time);
    ensureProjection();
    if (!mDirty || mContentShape == nullptr) return;
    if (mFillBrush != nullptr) {
        mFillCache->cacheShape(true);
        if (mFillPainter != nullptr) {
            mFillPainter->updateData(true);
        } else {
            mFillPainter = new ShapePainter(mFillBrush, this, true);
        }
    }
    if (mStrokeBrush != nullptr) {
        mStrokeCache->cacheShape(true);
        if (mStrokePainter != nullptr) {
            mStrokePainter->updateData(false);
        } else {
            mStrokePainter = new ShapePainter(mStrokeBrush, this, false);
        }
    }
    mDirty = false;
}

// The painters read the drawable's current brushes; one whose brush has been
// taken away draws nothing rather than paint with a brush its caller may
// have deleted.
void DrawableShape::drawSelf(GLTexture texture, const TimeUnit& time) {
    if (mContentShape == nullptr) return;
    OpenGLSuite* gl = Driver::GL();
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_DEPTH_TEST);
    if (mFillPainter != nullptr && mFillBrush != nullptr) mFillPainter->draw(texture, time);
    if (mStrokePainter != nullptr && mStrokeBrush != nullptr) mStrokePainter->draw(texture, time);
}

} // namespace Core
} // namespace ZKVideoEngine
