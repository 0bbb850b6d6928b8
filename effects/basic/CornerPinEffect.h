#pragma once
// "VE_Corner_Pin" (also "ADBE Corner Pin", "CC Power Pin"): the layer's own
// rectangle mapped onto a quadrilateral given per frame, with perspective
// texture coordinates and a one-pixel anti-aliased edge; the layer grows to
// the quadrilateral's bounding box. A row is [x0, y0, x1, y1, x2, y2, x3, y3]
// for the upper-left, upper-right, lower-left and lower-right corners, in
// full-size pixels of the layer's own area.

#include "core/Vec2.h"
#include "core/Vec3.h"
#include "effects/basic/EffectRows.h"
#include "effects/basic/WarpMesh.h"
#include "engine/render/PolygonEdgeBuilder.h"
#include "engine/render/RenderEffect.h"

#include <vector>

namespace ZKVideoEngine {
namespace Core {

class CornerPinEffect : public RenderEffect {
public:
    // The quad of the current frame: corners top-left, top-right,
    // bottom-right, bottom-left, each with its projective texture coordinate.
    struct CornerPinData {
        std::vector<Vec2> corners;
        std::vector<Vec3> texCorners;
        CornerPinData(const Vec2& bl, const Vec2& br, const Vec2& tr, const Vec2& tl);
        CornerPinData(const Vec2& bl, const Vec3& tbl, const Vec2& br, const Vec3& tbr, const Vec2& tr,
                      const Vec3& ttr, const Vec2& tl, const Vec3& ttl);
        const Vec2* tl() const { return &corners[0]; }
        const Vec2* tr() const { return &corners[1]; }
        const Vec2* br() const { return &corners[2]; }
        const Vec2* bl() const { return &corners[3]; }
    };

    explicit CornerPinEffect(RenderLayer* layer);
    CornerPinEffect(const CornerPinEffect& other);
    ~CornerPinEffect() override;

    std::string matchName() const override { return "VE_Corner_Pin"; }
    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    void prepareForFrame(const TimeUnit& time) override;
    void drawSelf(GLTexture texture, const TimeUnit& time) override;
    void unprepare() override;
    bool hasAnimation() override { return mRows.animated(); }
    bool willExtendLayerSize(LayerSizeExtendData& data, long frame) override;
    long parameterFrame(const TimeUnit& time) const override;

    // Projective coordinates of a quad whose corners p0 .. p3 follow each
    // other along its outline: o0 .. o3 get t0 .. t3 scaled so that s/q, t/q
    // interpolate in perspective. A quad whose diagonals do not cross
    // strictly inside leaves the outputs as they are.
    static void UpdateQuadPack(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, Vec3 t0, Vec3 t1, Vec3 t2, Vec3 t3, Vec3& o0,
                               Vec3& o1, Vec3& o2, Vec3& o3);

    const CornerPinData* pinData() const { return mPinData; }

private:
    void computeVertex(const LayerSizeExtendData& data);
    void buildVertices(float edgeWidth);

    EffectRows mRows;
    PassProgram mProgram;
    WarpMesh mMesh;
    PolygonEdgeBuilder mEdgeBuilder;
    int64_t mCurrentRow = -1;
    CornerPinData* mPinData = nullptr;
    // What the uploaded vertices were built from; any change rebuilds them.
    bool mDirty = true;
    std::vector<Vec2> mBuiltCorners;
    std::vector<Vec3> mBuiltTexCorners;
    float mBuiltEdgeWidth = 0;
};

} // namespace Core
} // namespace ZKVideoEngine
