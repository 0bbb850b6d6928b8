#pragma once
// "VE_Money_Filter": the layer as a banknote engraving, six sets of wavy
// lines at fixed angles and thicknesses, each drawn where the posterised
// brightness is dark enough. Parameters: 1 wave width, 2 wave height
// (full-size pixels), 3 threshold (percent), 4 background colour, 5 ink in
// the layer's colour, 6 origin, 7 hide background. A record without some of
// them draws waves 10 wide and 3 high at threshold 50 on white paper.

#include "core/Color.h"
#include "core/Vec2.h"
#include "effects/stylized/GeneralFullScreenEffect.h"

namespace ZKVideoEngine {
namespace Core {

class MoneyFilter : public GeneralFullScreenEffect {
public:
    explicit MoneyFilter(RenderLayer* layer);
    MoneyFilter(const MoneyFilter& other);
    ~MoneyFilter() override;

    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    void prepareForFrame(const TimeUnit& time) override;

protected:
    std::string fragmentShader() const override;
    void setUniforms(GLShader& shader, GLTexture input) override;

private:
    void loadParams();

    GeneralEffectParam1* mParams[8] = {};
    float mWaveWidth = 10;
    float mWaveHeight = 3;
    float mThreshold = 0.5f;
    Color mBackground;
    bool mLayerColour = false;
    Vec2 mOrigin;
    bool mHideBackground = false;
    bool mLogged = false;
};

} // namespace Core
} // namespace ZKVideoEngine
