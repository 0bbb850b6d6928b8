#pragma once
// "frameFX/enabled": a stroke along the edge of the layer's alpha, outside,
// inside or centred on it, blended by its mode with what lies beneath the
// layer. It samples the layer's alpha in 32 directions at the stroke's
// width, in one pass; outside the stroke its input passes unchanged.

#include "core/Color.h"
#include "effects/stylized/LayerStyleRows.h"
#include "engine/render/BlendMode.h"
#include "engine/render/RenderLayerStyle.h"

namespace ZKVideoEngine {
namespace Core {

class StrokeLayerStyle : public RenderLayerStyle {
public:
    enum Position { Outside = 1, Inside = 2, Centre = 3 };
    struct Data {
        BlendMode blendMode = BlendModeNormal;
        Color color{0, 0, 0, 1};
        float size = 5; // full-size pixels
        int position = Outside;
    };

    explicit StrokeLayerStyle(RenderAVLayer* layer);
    StrokeLayerStyle(const StrokeLayerStyle& other);
    StrokeLayerStyle& operator=(const StrokeLayerStyle&) = delete;
    ~StrokeLayerStyle() override;

    void drawSelf(GLTexture input, const TimeUnit& time) override;
    void unprepare() override;
    // A full-screen pass with blending off, once there is a layer picture.
    bool writesEveryPixel() const override { return mLayerTexture.id != 0; }
    void prepareForFrame(const TimeUnit& time) override;
    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    bool hasAnimation() override { return mRows.count() > 1; }
    std::string matchName() const override { return "frameFX/enabled"; }

    const Data& current() const { return mCurrent; }
    // The width drawn, at preview size.
    float scaledSize() const { return mScaledSize; }

    static constexpr unsigned kStyleOrder = 9;

private:
    ShaderSource shaderSource() const;

    LayerStyleRows mRows;
    Data mCurrent;
    float mScaledSize = 5;
    BlendMode mProgramMode = BlendModeNormal;
    PassProgram mProgram{[this] { return shaderSource(); }};
    PassQuad mQuad{PassQuad::Fan};
};

} // namespace Core
} // namespace ZKVideoEngine
