#pragma once
// "VE_Bezier_Warp" (also "ADBE BEZMESH"): the layer bent through a patch
// whose four edges are cubic Bezier curves, sampled on a 20 x 20 grid of
// cells with perspective texture coordinates per cell and an anti-aliased
// outline; the layer grows to the bounding box of the patch. A row is 24
// numbers, 12 points x, y in full-size pixels of the layer's own area:
// top-left vertex, its two top handles, top-right vertex, the two right
// handles, bottom-right vertex, the two bottom handles, bottom-left vertex,
// the two left handles (the edges run clockwise on screen).

#include "core/Rect.h"
#include "core/Vec2.h"
#include "core/Vec3.h"
#include "effects/basic/EffectRows.h"
#include "effects/basic/WarpMesh.h"
#include "engine/render/PolygonEdgeBuilder.h"
#include "engine/render/RenderEffect.h"

#include <vector>

namespace ZKVideoEngine {
namespace Core {

// One coordinate of a cubic Bezier at t.
float bezierPoint(float p0, float p1, float p2, float p3, float t);

class BezierWarpEffect : public RenderEffect {
public:
    // One frame of the warp; no corners when its row was not 24 numbers.
    struct BezierWarpData {
        std::vector<Vec2> corners; // top-left, top-right, bottom-right, bottom-left
        Vec2 topLeftHandle, topRightHandle;
        Vec2 rightTopHandle, rightBottomHandle;
        Vec2 bottomRightHandle, bottomLeftHandle;
        Vec2 leftBottomHandle, leftTopHandle;
        BezierWarpData() = default;
        explicit BezierWarpData(const float* row);
        const Vec2* tl() const { return &corners[0]; }
        const Vec2* tr() const { return &corners[1]; }
        const Vec2* br() const { return &corners[2]; }
        const Vec2* bl() const { return &corners[3]; }
    };

    static constexpr int kMeshColumns = 20;
    static constexpr int kMeshRows = 20;

    explicit BezierWarpEffect(RenderLayer* layer);
    BezierWarpEffect(const BezierWarpEffect& other);
    ~BezierWarpEffect() override;

    std::string matchName() const override { return "VE_Bezier_Warp"; }
    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    void prepareForFrame(const TimeUnit& time) override;
    void drawSelf(GLTexture texture, const TimeUnit& time) override;
    bool hasAnimation() override { return mRows.animated(); }
    bool willExtendLayerSize(LayerSizeExtendData& data, long frame) override;
    long parameterFrame(const TimeUnit& time) const override;

    // Full-size bounding box of the patch of the frame last prepared.
    const Rect& bounds() const { return mBounds; }
    const std::vector<float>& meshVertices() const { return mMeshVertices; }

private:
    void updateBuffer();

    EffectRows mRows;
    PassProgram mProgram;
    WarpMesh mMesh;
    PolygonEdgeBuilder mEdgeBuilder;
    int64_t mCurrentRow = -1;
    BezierWarpData mCurrent;
    bool mDirty = true;
    bool mUploaded = false;
    float mBuiltRatio = 0;
    Rect mBounds;
    std::vector<float> mMeshVertices;
    std::vector<std::vector<Vec2>> mMeshPoints;
    std::vector<Vec2> mOutlinePoints;
    std::vector<Vec3> mOutlineTexCoords;
};

} // namespace Core
} // namespace ZKVideoEngine
