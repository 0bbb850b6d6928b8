// Where an AV layer's corners land: their distances in front of the camera
// and their projected positions in composition pixels.

#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderCameraLayer.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderManager.h"

#include <algorithm>
#include <cfloat>

namespace ZKVideoEngine {
namespace Core {

// Turns layer corners into camera distances and composition pixels, with the same centring of
// coordinates in both cases. The distance range builds its matrix from the layer's current world
// transform, while the quad uses the transform at a given frame and projects it to pixels. The
// point test and the bounding box both start from that quad, and the overloads without a frame
// take the parent composition's current one. Except for a brief swap of the local transforms,
// undone before the method goes on, the layer is left unchanged. Without a parent composition the
// quad collapses to the origin.
Vec2 RenderAVLayer::getLimitDistanceToCamera(const TimeUnit& t, bool finalSize) {
    if (!is3D() || !mParentComp) return Vec2(FLT_MAX, -FLT_MAX);
    RenderCameraLayer* camera = mParentComp->cameraLayer();
    Mat4 view;
    camera->getCurrentWorldTransform(true).getInverse(view);
    float w = static_cast<float>(width(true));
    float h = static_cast<float>(height(true));
    const float compW = static_cast<float>(mParentComp->width(true));
    const float compH = static_cast<float>(mParentComp->height(true));
    Mat4 world;
    if (finalSize) {
        Mat4 grown;
        LayerSizeExtendData data = calculateFinalSize(t, grown);
        RenderManager* renderer = manager();
        Vec2i size = renderer ? renderer->getSettings()->convertByResolutionRatio(data.size) : data.size;
        w = static_cast<float>(size.x);
        h = static_cast<float>(size.y);
        // For this one call the layer sits where the grown chain would put it.
        Mat4 keptAE = mLayerLocalAETransform;
        Mat4 keptGL = mLayerLocalTransform;
        // Both local transforms are replaced because the world transform is worked out from the
        // layer's members, not from an argument. They must be put back before anything else reads
        // them.
        mLayerLocalAETransform = grown;
        mLayerLocalTransform = TransformManager::ConvertCoordinateFrom2DTo3D(grown, 0, 0);
        world = getCurrentWorldTransform(true);
        mLayerLocalAETransform = keptAE;
        mLayerLocalTransform = keptGL;
    } else {
        world = getCurrentWorldTransform(true);
    }
    Mat4 m = view * world;
    const float corners[4][2] = {{0, 0}, {0, h}, {w, 0}, {w, h}};
    float nearest = FLT_MAX;
    float farthest = -FLT_MAX;
    for (const auto& c : corners) {
        // Layer pixels run down from the top left; here they become centred with y up. In a 1920
        // by 1080 composition (0, 0) becomes (-960, 540).
        Vec3 p = m * Vec3(c[0] - compW / 2, -(c[1] - compH / 2), 0);
        // The camera looks along negative z, so a corner at z -500 is 500 in front, and one behind
        // the camera counts as negative.
        nearest = std::min(nearest, -p.z);
        farthest = std::max(farthest, -p.z);
    }
    return Vec2(nearest, farthest);
}

void RenderAVLayer::getLayerTightBoundingBox(long frame, Vec2& p0, Vec2& p1, Vec2& p2, Vec2& p3, bool scaled) {
    p0 = p1 = p2 = p3 = Vec2();
    if (!mParentComp) return;
    const float w = static_cast<float>(width(scaled));
    const float h = static_cast<float>(height(scaled));
    const float compW = static_cast<float>(mParentComp->width(scaled));
    const float compH = static_cast<float>(mParentComp->height(scaled));
    Mat4 m = getWorldTransformNoCollapse(frame, scaled);
    if (is3D()) {
        RenderCameraLayer* camera = mParentComp->cameraLayer();
        Mat4 view;
        camera->getWorldTransformNoCollapse(frame, scaled).getInverse(view);
        m = camera->getProjectionMatrix() * view * m;
    } else {
        // The composition's own projection is at preview size; the box is
        // asked at the size given, which may be the full one.
        Mat4 ortho;
        ortho.setOrtho(-compW / 2, compW / 2, compH / 2, -compH / 2, -1, 100);
        m = ortho * m;
    }
    auto corner = [&](float x, float y) {
        Vec3 n = m.multAndProject(Vec3(x - compW / 2, -(y - compH / 2), 0));
        // Normalised coordinates go back to pixels with y down: at width 1920, n.x of 0 gives 960,
        // and n.y of 1 gives 0, the top edge.
        return Vec2((n.x + 1) * compW * 0.5f, (1 - n.y) * compH * 0.5f);
    };
    p0 = corner(0, 0);
    p1 = corner(w, 0);
    p2 = corner(w, h);
    p3 = corner(0, h);
}

void RenderAVLayer::getLayerTightBoundingBox(Vec2& p0, Vec2& p1, Vec2& p2, Vec2& p3, bool scaled) {
    long frame = mParentComp ? static_cast<long>(mParentComp->currentLocalTime().frame(false)) : 0;
    getLayerTightBoundingBox(frame, p0, p1, p2, p3, scaled);
}

bool RenderAVLayer::isPointInLayerTightBoundingBox(long frame, const Vec2& point, bool scaled) {
    Vec2 q[4];
    getLayerTightBoundingBox(frame, q[0], q[1], q[2], q[3], scaled);
    // Even-odd rule: count crossings of a ray going right from the point.
    bool inside = false;
    // Since j trails i and starts at 3, the closing edge from the last corner to the first is
    // tested too.
    for (int i = 0, j = 3; i < 4; j = i++) {
        // A level edge has both ends on the same side and is skipped, so the division below never
        // meets a zero height.
        if ((q[i].y > point.y) != (q[j].y > point.y)) {
            float x = q[j].x + (point.y - q[j].y) * (q[i].x - q[j].x) / (q[i].y - q[j].y);
            if (point.x < x) inside = !inside;
        }
    }
    return inside;
}

bool RenderAVLayer::isPointInLayerTightBoundingBox(const Vec2& point, bool scaled) {
    long frame = mParentComp ? static_cast<long>(mParentComp->currentLocalTime().frame(false)) : 0;
    return isPointInLayerTightBoundingBox(frame, point, scaled);
}

Rect RenderAVLayer::getLayerBoundingBox(bool scaled) {
    Vec2 q[4];
    getLayerTightBoundingBox(q[0], q[1], q[2], q[3], scaled);
    // A rotated quad gets the upright box around it: corner x values 10, 50, 40 and 0 give a left
    // edge of 0 and a width of 50.
    float minX = q[0].x, maxX = q[0].x, minY = q[0].y, maxY = q[0].y;
    for (const Vec2& p : q) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

} // namespace Core
} // namespace ZKVideoEngine
