#pragma once
// "VE_Multi_Color_Adjust": up to twelve colour adjustments in one pass. The
// program holds exactly the adjustments that have a value, so a change of
// value is a uniform update and only a change of the set rebuilds it.
// Values come from code (setValueForSetting), clamped to each adjustment's
// range; templates that name the effect get one with nothing to do, which
// the layer skips as invalid.

#include "core/Vec2.h"
#include "effects/basic/FullScreenEffect.h"

#include <map>

namespace ZKVideoEngine {
namespace Core {

class MultiColorAdjustEffect : public FullScreenEffect {
public:
    enum Settings : int {
        None = 0,
        Brightness = 1,
        Contrast = 2,
        Saturation = 4,
        Sharpness = 8,
        Highlights = 16,
        Shadows = 32,
        Exposure = 64,
        Hue = 128,
        ColorTemperature = 256,
        RedChannel = 512,
        GreenChannel = 1024,
        BlueChannel = 2048,
    };

    // The range of one adjustment's value.
    struct SettingRange {
        Settings setting;
        float min;
        float max;
    };
    // Constant data: nothing runs at load to fill it.
    static const SettingRange kSettingValueRanges[12];
    // The table's range as (minimum, maximum); (0, 0) for anything else.
    static Vec2 GetValueRangeForSetting(Settings setting);

    explicit MultiColorAdjustEffect(RenderLayer* layer);
    MultiColorAdjustEffect(RenderManager* renderer, bool useNewDestination);
    MultiColorAdjustEffect(const MultiColorAdjustEffect& other);
    ~MultiColorAdjustEffect() override;

    std::string matchName() const override { return "VE_Multi_Color_Adjust"; }
    void loadFromJson(const rapidjson::Value&, Config*) override {}
    bool hasAnimation() override { return false; }
    bool isValid() override { return validSettings() != None; }

    void setValueForSetting(Settings setting, float value);
    float getValueForSetting(Settings setting) const;
    // The bits whose value is above 1e-6 in magnitude.
    int validSettings() const;
    // The bits the program is generated for (both of highlights and shadows
    // when either is present).
    int generatedSettings() const;
    std::string generatedFragment() const { return fragmentShader(); }

protected:
    std::string fragmentShader() const override;
    std::string vertexShader() const override;
    void setUniforms(GLShader& shader, GLTexture input) override;

private:
    bool present(int bits) const;

    std::map<Settings, float> mValues;
};

} // namespace Core
} // namespace ZKVideoEngine
