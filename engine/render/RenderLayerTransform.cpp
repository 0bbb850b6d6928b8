// The matrices that place a layer in its composition: local transforms at a
// frame, world transforms through the parent-layer chain, camera views and
// point mapping.

#include "core/Log.h"
#include "core/RenderSettings.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderLayer.h"
#include "engine/render/RenderManager.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

// A template can name parents in a cycle ("a" under "b" under "a"); the walk
// stops here instead of recursing without end.
const int kMaxParentDepth = 64;

// The numbers follow the declaration order of WorldForm (GL 0, GL2D 1, AE 2, AE2D 3), so
// reordering that enum breaks this test.
bool is2DForm(int form) {
    return form == 1 || form == 3;
}

} // namespace

// The layer's own matrix at a frame, parents left out. The local matrix stands on the right, so it
// acts on a point before the transform does.
Mat4 RenderLayer::localForm(WorldForm form, long frame, bool withAnchorOffset) {
    const float w = compWidth();
    const float h = compHeight();
    TransformManager& tm = mTransformManager;
    switch (form) {
    case WorldForm::GL:
        return (withAnchorOffset ? tm.transformWithAnchorOffset(frame, w, h, false) : tm.transform(frame, w, h, false)) *
               mLayerLocalTransform;
    case WorldForm::GL2D:
        return (withAnchorOffset ? tm.transformWithAnchorOffset(frame, w, h, true) : tm.transform(frame, w, h, true)) *
               mLayerLocalTransform;
    case WorldForm::AE:
        return (withAnchorOffset ? tm.aetransformWithAnchorOffset(frame, false) : tm.aetransform(frame, false)) *
               mLayerLocalAETransform;
    case WorldForm::AE2D:
        return (withAnchorOffset ? tm.aetransformWithAnchorOffset(frame, true) : tm.aetransform(frame, true)) *
               mLayerLocalAETransform;
    }
    return Mat4();
}

// Climbs the parent chain recursively, each level putting its reference's world matrix to the left
// of its own local one: for C under B under A the result is A * B * C.
Mat4 RenderLayer::worldForm(WorldForm form, WorldFrame when, long frame, bool withAnchorOffset, int depth) {
    // A camera's GL view is built from its finished AE world matrix, so the parents are combined
    // first and the conversion runs once, on the total.
    if (mCameraView && (form == WorldForm::GL || form == WorldForm::GL2D)) {
        WorldForm ae = form == WorldForm::GL ? WorldForm::AE : WorldForm::AE2D;
        return cameraViewFromAE(worldForm(ae, when, frame, withAnchorOffset, depth));
    }
    // With Current each level asks for its own composition's frame, since a collapse layer can sit
    // in another composition; the frame argument is then ignored.
    const long f = when == WorldFrame::Current ? currentCompFrame() : frame;
    Mat4 local = localForm(form, f, withAnchorOffset);
    RenderLayer* reference = linkedLayer();
    // A parent layer wins over the collapse layer, which is looked up just where the chain has no
    // parent left.
    if (!reference && when == WorldFrame::Current) reference = collapseCompLayer();
    if (!reference) return local;
    // Depth starts at 0, so up to 65 local matrices are multiplied. The layer where the walk stops
    // logs this once, not on every frame.
    if (depth >= kMaxParentDepth) {
        if (!mParentCycleLogged) {
            mParentCycleLogged = true;
            androidLogE("Layer %s: parent chain too deep or cyclic, parents ignored beyond it", mLayerID.c_str());
        }
        return local;
    }
    WorldForm referenceForm = form;
    // A 2D layer under a 3D one takes its parent's 2D form, and the levels above then stay 2D
    // because the form is passed on. A 3D layer passes on the form it was given.
    if (!is2DForm(static_cast<int>(form)) && !is3D() && reference->is3D()) {
        referenceForm = form == WorldForm::GL ? WorldForm::GL2D : WorldForm::AE2D;
    }
    return reference->worldForm(referenceForm, when, frame, false, depth + 1) * local;
}

Mat4 RenderLayer::cameraViewFromAE(const Mat4& ae) const {
    const float w = compWidth();
    const float h = compHeight();
    Mat4 m = TransformManager::ConvertCoordinateFrom2DTo3D(ae, w, h);
    // Elements 4 to 6 are the second column in the layout that keeps the translation in 12 to 14.
    // For 1920 x 1080 the shift below is (-960, -540); swapping translate and scale would reverse
    // the sign of its vertical part.
    m.m[4] = -m.m[4];
    m.m[5] = -m.m[5];
    m.m[6] = -m.m[6];
    m.translate(-w * 0.5f, -h * 0.5f, 0);
    m.scale(1, -1, 1);
    return m;
}

// Resizes placement alone: rotation and scale stay the same at every preview ratio. At ratio 50 an
// AE translation of (960, 540, 0) becomes (480, 270, 0).
Mat4 RenderLayer::toPreviewSize(const Mat4& m, bool isAE) {
    RenderManager* renderer = manager();
    if (!renderer) return m;
    const int ratio = renderer->getSettings()->resolutionRatio();
    if (ratio == 100) return m;
    const float r = static_cast<float>(ratio) / 100.0f;
    if (isAE) {
        Mat4 out = m;
        out.m[12] *= r;
        out.m[13] *= r;
        out.m[14] *= r;
        return out;
    }
    const float w = compWidth();
    const float h = compHeight();
    // A GL matrix depends on the composition's size, so it goes to AE form with the full size, is
    // shrunk there and comes back with the preview size: 1920 x 1080 in, 960 x 540 out at ratio
    // 50.
    Mat4 ae = TransformManager::ConvertCoordinateFrom3DTo2D(m, w, h);
    ae.m[12] *= r;
    ae.m[13] *= r;
    ae.m[14] *= r;
    return TransformManager::ConvertCoordinateFrom2DTo3D(ae, ratio * w / 100, ratio * h / 100);
}

Mat4 RenderLayer::getTransformInternal(long frame, bool withAnchorOffset) {
    return localForm(WorldForm::GL, frame, withAnchorOffset);
}

Mat4 RenderLayer::getTransform2dInternal(long frame, bool withAnchorOffset) {
    return localForm(WorldForm::GL2D, frame, withAnchorOffset);
}

Mat4 RenderLayer::getAETransformInternal(long frame, bool withAnchorOffset) {
    return localForm(WorldForm::AE, frame, withAnchorOffset);
}

Mat4 RenderLayer::getAETransform2dInternal(long frame, bool withAnchorOffset) {
    return localForm(WorldForm::AE2D, frame, withAnchorOffset);
}

Mat4 RenderLayer::getCurrentWorldTransformInternal(bool withAnchorOffset) {
    return worldForm(WorldForm::GL, WorldFrame::Current, 0, withAnchorOffset, 0);
}

Mat4 RenderLayer::getCurrentWorldTransform2dInternal(bool withAnchorOffset) {
    return worldForm(WorldForm::GL2D, WorldFrame::Current, 0, withAnchorOffset, 0);
}

Mat4 RenderLayer::getCurrentWorldAETransformInternal(bool withAnchorOffset) {
    return worldForm(WorldForm::AE, WorldFrame::Current, 0, withAnchorOffset, 0);
}

Mat4 RenderLayer::getCurrentWorldAETransform2dInternal(bool withAnchorOffset) {
    return worldForm(WorldForm::AE2D, WorldFrame::Current, 0, withAnchorOffset, 0);
}

// Given leaves the collapse layer out, so the chain ends at the last parent layer.
Mat4 RenderLayer::getWorldTransformNoCollapseInternal(long frame, bool withAnchorOffset) {
    return worldForm(WorldForm::GL, WorldFrame::Given, frame, withAnchorOffset, 0);
}

Mat4 RenderLayer::getWorldTransformNoCollapse2dInternal(long frame, bool withAnchorOffset) {
    return worldForm(WorldForm::GL2D, WorldFrame::Given, frame, withAnchorOffset, 0);
}

Mat4 RenderLayer::getWorldAETransformNoCollapseInternal(long frame, bool withAnchorOffset) {
    return worldForm(WorldForm::AE, WorldFrame::Given, frame, withAnchorOffset, 0);
}

Mat4 RenderLayer::getWorldAETransformNoCollapse2dInternal(long frame, bool withAnchorOffset) {
    return worldForm(WorldForm::AE2D, WorldFrame::Given, frame, withAnchorOffset, 0);
}

Mat4 RenderLayer::getTransform(long frame, bool scaled) {
    Mat4 m = mTransformManager.transformWithAnchorOffset(frame, compWidth(), compHeight(), false) * mLayerLocalTransform;
    return scaled ? toPreviewSize(m, false) : m;
}

Mat4 RenderLayer::getAETransform(long frame, bool scaled) {
    Mat4 m = mTransformManager.aetransformWithAnchorOffset(frame, false) * mLayerLocalAETransform;
    return scaled ? toPreviewSize(m, true) : m;
}

Mat4 RenderLayer::getCurrentWorldTransform(bool scaled) {
    Mat4 m = getCurrentWorldTransformInternal(true);
    return scaled ? toPreviewSize(m, false) : m;
}

Mat4 RenderLayer::getCurrentWorldAETransform(bool scaled) {
    Mat4 m = getCurrentWorldAETransformInternal(true);
    return scaled ? toPreviewSize(m, true) : m;
}

Mat4 RenderLayer::getWorldTransformNoCollapse(long frame, bool scaled) {
    Mat4 m = getWorldTransformNoCollapseInternal(frame, true);
    return scaled ? toPreviewSize(m, false) : m;
}

Mat4 RenderLayer::getWorldAETransformNoCollapse(long frame, bool scaled) {
    Mat4 m = getWorldAETransformNoCollapseInternal(frame, true);
    return scaled ? toPreviewSize(m, true) : m;
}

Mat4 RenderLayer::getWorldAETransformNoCollapse2d(long frame, bool scaled) {
    Mat4 m = getWorldAETransformNoCollapse2dInternal(frame, true);
    return scaled ? toPreviewSize(m, true) : m;
}

// Any other mode hands the point back unchanged. The matrix has neither collapse nor preview
// scaling, so the result is in full-size composition units.
Vec3 RenderLayer::localPointToCompPoint(const Vec3& point, CoordinateSystemMode mode, long frame) {
    if (mode == CoordinateSystemGL) return getWorldTransformNoCollapseInternal(frame, true) * point;
    if (mode == CoordinateSystemAE) return getWorldAETransformNoCollapseInternal(frame, true) * point;
    return point;
}

// Inverts the matrix localPointToCompPoint uses for the same mode and frame, so a point mapped
// there and back returns wherever that matrix has an inverse.
Vec3 RenderLayer::compPointToLocalPoint(const Vec3& point, CoordinateSystemMode mode, long frame) {
    Mat4 inverse;
    if (mode == CoordinateSystemGL) {
        getWorldTransformNoCollapseInternal(frame, true).getInverse(inverse);
    } else if (mode == CoordinateSystemAE) {
        getWorldAETransformNoCollapseInternal(frame, true).getInverse(inverse);
    } else {
        return point;
    }
    return inverse * point;
}

} // namespace Core
} // namespace ZKVideoEngine
