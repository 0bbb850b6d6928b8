#pragma once
// "VE_Half_Tone": redraws the layer as a rotated grid of round dots whose
// radius follows a channel of the picture, in a foreground colour over a
// background colour or over transparency. Parameters: 1 cell size
// (full-size pixels), 2 grid rotation (degrees), 3 grid origin, 4 and 5
// foreground and background colours, 6 hide background, 7 affect type
// (pop-up: luminance, red, green, blue), 8 affect range (percent), 9 invert.
// A record without some of them draws 10-pixel cells of luminance over the
// full range, unrotated, with the background shown.

#include "core/Color.h"
#include "core/Vec2.h"
#include "effects/stylized/GeneralFullScreenEffect.h"

namespace ZKVideoEngine {
namespace Core {

class HalfTone : public GeneralFullScreenEffect {
public:
    explicit HalfTone(RenderLayer* layer);
    HalfTone(const HalfTone& other);
    ~HalfTone() override;

    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    void prepareForFrame(const TimeUnit& time) override;

    float cellSize() const { return mCellSize; }
    int affectType() const { return mAffectType; }

protected:
    std::string fragmentShader() const override;
    void setUniforms(GLShader& shader, GLTexture input) override;

private:
    void loadParams();

    GeneralEffectParam1* mParams[10] = {};
    float mCellSize = 10;
    float mRotation = 0;
    Vec2 mOrigin;
    Color mForeground;
    Color mBackground;
    bool mHideBackground = false;
    int mAffectType = 0;
    float mAffectRange = 1;
    bool mInvert = false;
    bool mLogged = false;
    bool mLoggedType = false;
};

} // namespace Core
} // namespace ZKVideoEngine
