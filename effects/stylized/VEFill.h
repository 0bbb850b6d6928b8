#pragma once
// "VE_Fill": fills the layer's picture, inside its alpha, with a solid colour
// or a linear, radial (with a focal point) or angular gradient of up to 11
// stops, combined with the picture by one of six blend modes. Parameters:
// 1 fill type (pop-up), 2 solid colour, 3 and 4 linear start and end, 5
// radius, 6 radial centre, 7 focal direction (degrees), 8 focal distance
// (percent of the radius), 9 angular centre, 10 blend mode (pop-up), 11 stop
// count minus one, then per stop k: 13 + 5k colour, 14 + 5k opacity and
// 15 + 5k position (percent). Points are pixels of the layer's own picture
// at full size, origin top left.
//
// A fill type the effect does not know draws the picture unchanged, an
// unknown blend mode blends normally; both are logged once per value.

#include "core/Color.h"
#include "core/Vec2.h"
#include "effects/stylized/GeneralFullScreenEffect.h"

#include <map>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class VEFill : public GeneralFullScreenEffect {
public:
    enum FillType { Solid = 0, Linear = 1, Radial = 2, Angular = 3 };
    enum BlendMode { Normal = 0, Multiply = 1, Add = 2, Screen = 3, Overlay = 4, Replace = 5 };

    explicit VEFill(RenderLayer* layer);
    VEFill(const VEFill& other);
    ~VEFill() override;

    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    void prepareForFrame(const TimeUnit& time) override;

    void loadParams();
    // A position already holding a stop takes the new colour.
    void insertColorRecord(float position, const Color& colour);

    // The stop groups the parameters have room for.
    static constexpr int kMaxStops = 11;

    int fillType() const { return mFillType; }
    int blendMode() const { return mBlendMode; }
    size_t stopCount() const { return mStops.size(); }
    const Vec2& endPoint() const { return mEndPoint; }
    const Vec2& complexPoint() const { return mComplexPoint; }
    float radius() const { return mRadius; }

protected:
    std::string fragmentShader() const override;
    void setUniforms(GLShader& shader, GLTexture input) override;

private:
    GeneralEffectParam1* mFillTypeParam = nullptr;
    GeneralEffectParam1* mColorParam = nullptr;
    GeneralEffectParam1* mLinearStart = nullptr;
    GeneralEffectParam1* mLinearEnd = nullptr;
    GeneralEffectParam1* mRadiusParam = nullptr;
    GeneralEffectParam1* mRadialCentre = nullptr;
    GeneralEffectParam1* mFocalDirection = nullptr;
    GeneralEffectParam1* mFocalDistance = nullptr;
    GeneralEffectParam1* mAngularCentre = nullptr;
    GeneralEffectParam1* mBlendModeParam = nullptr;
    GeneralEffectParam1* mStopCountParam = nullptr;
    GeneralEffectParam1* mStopColor[kMaxStops] = {};
    GeneralEffectParam1* mStopOpacity[kMaxStops] = {};
    GeneralEffectParam1* mStopPosition[kMaxStops] = {};

    int mFillType = -1;
    int mBlendMode = -1;
    // The values the program was built for, as drawn (known ones only).
    int mBuiltFill = -1;
    int mBuiltBlend = Normal;
    int mLoggedFill = -2;
    int mLoggedBlend = -2;
    int mLoggedStops = -1;
    Color mSolid;
    Vec2 mEndPoint;
    Vec2 mComplexPoint;
    float mRadius = 0;
    // Position (0 .. 1) to an index into mColors.
    std::map<float, size_t> mStops;
    std::vector<Color> mColors;
};

} // namespace Core
} // namespace ZKVideoEngine
