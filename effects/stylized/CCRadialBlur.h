#pragma once
// "CC Radial Blur": blurs the layer along lines through a centre (zoom
// types 1 fading-less, 2 fading, 3 both ways) or along circles around it
// (rotation types 5, 6 both ways, 7 fading). Parameters: 1 type, 2 amount,
// 3 quality (1 .. 100: samples per pixel of path, raised to 1.5), 4 centre
// in layer pixels at full size. Any other type draws the picture as it is.
// The program is generated per type; the samples of one pixel are capped,
// so a large amount spreads them further apart instead of taking longer.

#include "core/Vec2.h"
#include "effects/stylized/GeneralFullScreenEffect.h"

namespace ZKVideoEngine {
namespace Core {

class CCRadialBlur : public GeneralFullScreenEffect {
public:
    explicit CCRadialBlur(RenderLayer* layer);
    CCRadialBlur(const CCRadialBlur& other);
    ~CCRadialBlur() override;

    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    void prepareForFrame(const TimeUnit& time) override;

    int type() const { return mType; }
    float amount() const { return mAmount; }
    float quality() const { return mQuality; }

    static constexpr float kMinQuality = 1;
    static constexpr float kMaxQuality = 100;
    // Most samples one pixel takes along its path.
    static constexpr int kMaxSamples = 256;

protected:
    std::string fragmentShader() const override;
    void setUniforms(GLShader& shader, GLTexture input) override;

private:
    void loadParams();

    GeneralEffectParam1* mParams[4] = {};
    int mType = 6;
    float mAmount = 0;
    float mQuality = 10;
    Vec2 mCentre;
    float mLoggedQuality = -1;
};

} // namespace Core
} // namespace ZKVideoEngine
