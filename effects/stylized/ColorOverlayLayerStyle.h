#pragma once
// "solidFill/enabled": the layer coloured over by one colour, blended by its
// mode with the layer's own colour; the layer keeps its alpha.

#include "core/Color.h"
#include "effects/stylized/LayerStyleRows.h"
#include "engine/render/BlendMode.h"
#include "engine/render/RenderLayerStyle.h"

namespace ZKVideoEngine {
namespace Core {

class ColorOverlayLayerStyle : public RenderLayerStyle {
public:
    struct Data {
        BlendMode blendMode = BlendModeNormal;
        Color color{1, 1, 1, 1};
    };

    explicit ColorOverlayLayerStyle(RenderAVLayer* layer);
    ColorOverlayLayerStyle(const ColorOverlayLayerStyle& other);
    ColorOverlayLayerStyle& operator=(const ColorOverlayLayerStyle&) = delete;
    ~ColorOverlayLayerStyle() override;

    void drawSelf(GLTexture input, const TimeUnit& time) override;
    void unprepare() override;
    // A full-screen pass with blending off.
    bool writesEveryPixel() const override { return true; }
    // The overlay colours each pixel by itself: the next style can do it.
    bool inputFilter(InputFilter& filter) const override;
    void prepareForFrame(const TimeUnit& time) override;
    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    bool hasAnimation() override { return mRows.count() > 1; }
    std::string matchName() const override { return "solidFill/enabled"; }

    const Data& current() const { return mCurrent; }

    static constexpr unsigned kStyleOrder = 2;

private:
    ShaderSource shaderSource() const;

    LayerStyleRows mRows;
    Data mCurrent;
    BlendMode mProgramMode = BlendModeNormal;
    PassProgram mProgram{[this] { return shaderSource(); }};
    PassQuad mQuad{PassQuad::Fan};
};

} // namespace Core
} // namespace ZKVideoEngine
