#pragma once
// The animated fill and stroke colour of the characters: a colour, an
// opacity and offsets of hue, saturation and brightness, each per frame. The
// value is a character's colour mixed towards the animated one and shifted in
// hue, saturation and brightness, all weighted by the character's amount.

#include "core/Color.h"
#include "text/BaseAnimation.h"

#include <cstdint>
#include <string>

namespace ZKVideoEngine {
namespace Core {

class AnimateColor : public BaseAnimation {
public:
    void prepareForFrame(long frame) override;
    void prepareForFloatFrame(double frame) override;
    // base mixed by amount; clears changed.
    Color readValue(const Color& base, float amount);

    // The red, green and blue of a "#…" colour entry as 0xRRGGBB; false when
    // the text has no "#" or no hexadecimal digit after it. The forms the core
    // colour parser knows ("#RGB", "#ARGB", "#RRGGBB", "#AARRGGBB") read as it
    // reads them; other digit counts read as the number they spell.
    static bool parseColorEntry(const std::string& text, uint32_t& rgb);

protected:
    explicit AnimateColor(const rapidjson::Value& object);

private:
    // Red, green and blue in 0..255, unrounded so mixed frames stay exact.
    struct Rgb {
        float r = 0, g = 0, b = 0;
        bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    };
    static Rgb rgbOf(uint32_t packed);

    bool evaluate(const AnimationSeries<float>& series, double frame, float& value, bool fractional);

    AnimationSeries<uint32_t> mColorSeries;
    AnimationSeries<float> mOpacitySeries;
    AnimationSeries<float> mHueSeries;
    AnimationSeries<float> mSaturationSeries;
    AnimationSeries<float> mBrightnessSeries;
    Rgb mColor;
    float mOpacity = 1;
    float mHue = 0;
    float mSaturation = 0;
    float mBrightness = 0;
};

class AnimateFillColor : public AnimateColor {
public:
    explicit AnimateFillColor(const rapidjson::Value& object) : AnimateColor(object) {}
};

class AnimateStrokeColor : public AnimateColor {
public:
    explicit AnimateStrokeColor(const rapidjson::Value& object) : AnimateColor(object) {}
};

} // namespace Core
} // namespace ZKVideoEngine
