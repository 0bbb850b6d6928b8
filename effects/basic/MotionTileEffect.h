#pragma once
// "ADBE Tile": the layer's picture repeated as a grid of tiles around a tile
// centre, optionally mirrored and with every other row (or column)
// staggered by a phase; the layer's area becomes the output size, centred on
// the input area. A row is [centre x, centre y (full-size pixels of the
// layer's own area), tile width %, tile height %, output width %, output
// height %, mirror 0/1, phase degrees (360 = one tile), stagger rows 0/1].

#include "core/Vec2.h"
#include "effects/basic/EffectRows.h"
#include "effects/basic/FullScreenEffect.h"

namespace ZKVideoEngine {
namespace Core {

class MotionTileEffect : public FullScreenEffect {
public:
    struct DataPack {
        Vec2 tileCenter;
        float tileWidth = 1;
        float tileHeight = 1;
        float outputWidth = 1;
        float outputHeight = 1;
        bool mirrorEdges = false;
        float phase = 0;
        bool horizontalPhaseShift = false;
    };

    // The largest side the output may grow the layer to.
    static constexpr int kMaxOutputSide = 16384;

    explicit MotionTileEffect(RenderLayer* layer);
    MotionTileEffect(const MotionTileEffect& other) = default;
    ~MotionTileEffect() override;

    std::string matchName() const override { return "ADBE Tile"; }
    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    void prepareForFrame(const TimeUnit& time) override;
    bool hasAnimation() override { return mRows.animated(); }
    bool willExtendLayerSize(LayerSizeExtendData& data, long frame) override;
    long parameterFrame(const TimeUnit& time) const override;

    const DataPack& current() const { return mCurrent; }
    // The stagger in tiles, in [0, 2).
    static float offsetPhase(float phaseDegrees);

protected:
    std::string fragmentShader() const override;
    void setUniforms(GLShader& shader, GLTexture input) override;

private:
    EffectRows mRows;
    DataPack mCurrent;
};

} // namespace Core
} // namespace ZKVideoEngine
