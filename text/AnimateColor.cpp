/*
 * Turns animator JSON into one fill or stroke colour per character. Construction parses the
 * colour, opacity, hue, saturation and brightness series and takes each first entry as the current
 * value. The prepare methods then move those values to a frame, either by whole entries or mixed
 * between neighbours, and raise mChanged when a value differs. readValue applies the current
 * values to a base colour and lowers mChanged, so the flag has to be looked at between the two. A
 * frame has to be prepared before its colours are read, after which characters of different
 * amounts can share it.
 */
#include "text/AnimateColor.h"

#include "core/Json.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

// The -1 for other characters is what ends the digit loop in parseColorEntry.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

bool AnimateColor::parseColorEntry(const std::string& text, uint32_t& rgb) {
    if (text.empty() || text[0] != '#') return false;
    size_t digits = 0;
    // Nine or more digits push the first ones out of the top.
    uint32_t number = 0; // keeps the low 32 bits of a longer number
    while (1 + digits < text.size() && hexValue(text[1 + digits]) >= 0) {
        number = (number << 4) | uint32_t(hexValue(text[1 + digits]));
        ++digits;
    }
    if (digits == 0) return false;
    // Trailing text rules out the core form: "#123" is the short form of 0x112233, while "#123zz"
    // falls through and reads as the number 0x000123.
    const bool coreForm = 1 + digits == text.size() && (digits == 3 || digits == 4 || digits == 6 || digits == 8);
    if (coreForm) {
        const Color c(text);
        // Rounding rather than truncating keeps a channel from dropping by one when its float lies
        // just under the whole value. Alpha is dropped here, as opacity has its own series.
        rgb = uint32_t(std::lround(c.r() * 255)) << 16 | uint32_t(std::lround(c.g() * 255)) << 8 |
              uint32_t(std::lround(c.b() * 255));
        return true;
    }
    rgb = number & 0xFFFFFFu;
    return true;
}

AnimateColor::Rgb AnimateColor::rgbOf(uint32_t packed) {
    Rgb c;
    c.r = float((packed >> 16) & 0xFF);
    c.g = float((packed >> 8) & 0xFF);
    c.b = float(packed & 0xFF);
    return c;
}

AnimateColor::AnimateColor(const rapidjson::Value& object) {
    if (const rapidjson::Value* color = Json::member(object, "color")) {
        readSeries<uint32_t>(*color, mColorSeries, [](const rapidjson::Value& v, uint32_t& out) {
            std::string text;
            return Json::takeString(v, text) && parseColorEntry(text, out);
        });
    }
    const struct {
        const char* key;
        AnimationSeries<float>* series;
        float divisor;
    } kNumbers[] = {
        {"opacity", &mOpacitySeries, 100},
        {"hue", &mHueSeries, 1},
        {"saturation", &mSaturationSeries, 1},
        {"brightness", &mBrightnessSeries, 1},
    };
    for (const auto& n : kNumbers) {
        if (const rapidjson::Value* v = Json::member(object, n.key)) readNumberSeries(*v, *n.series, n.divisor);
    }
    // fmod keeps the sign, so -450 becomes -90, and a full turn of 360 becomes 0, which readValue
    // takes as no shift.
    for (float& hue : mHueSeries.entries) hue = std::fmod(hue, 360.f);

    const bool any = !mColorSeries.empty() || !mOpacitySeries.empty() || !mHueSeries.empty() ||
                     !mSaturationSeries.empty() || !mBrightnessSeries.empty();
    if (!mColorSeries.empty()) mColor = rgbOf(mColorSeries.entries.front());
    if (any) {
        mChanged = true;
        if (!mOpacitySeries.empty()) mOpacity = mOpacitySeries.entries.front();
    }
    if (!mHueSeries.empty()) mHue = mHueSeries.entries.front();
    if (!mSaturationSeries.empty()) mSaturation = mSaturationSeries.entries.front();
    if (!mBrightnessSeries.empty()) mBrightness = mBrightnessSeries.entries.front();
    // A series of one entry never varies, so the values set above stand and both prepare methods
    // return at once.
    mAnimated = mColorSeries.count() >= 2 || mOpacitySeries.count() >= 2 || mHueSeries.count() >= 2 ||
                mSaturationSeries.count() >= 2 || mBrightnessSeries.count() >= 2;
}

// Returns whether the value moved. Callers only ever raise mChanged from it, so a later series
// that stays put can't hide an earlier change.
bool AnimateColor::evaluate(const AnimationSeries<float>& series, double frame, float& value, bool fractional) {
    if (series.empty()) return false;
    const float v = fractional ? series.atFloatFrame(frame, mixFloat) : series.atFrame(int64_t(frame));
    if (v == value) return false;
    value = v;
    return true;
}

void AnimateColor::prepareForFrame(long frame) {
    if (!mAnimated) return;
    if (!mColorSeries.empty()) {
        const Rgb c = rgbOf(mColorSeries.atFrame(frame));
        if (!(c == mColor)) {
            mColor = c;
            mChanged = true;
        }
    }
    if (evaluate(mOpacitySeries, double(frame), mOpacity, false)) mChanged = true;
    if (evaluate(mHueSeries, double(frame), mHue, false)) mChanged = true;
    if (evaluate(mSaturationSeries, double(frame), mSaturation, false)) mChanged = true;
    if (evaluate(mBrightnessSeries, double(frame), mBrightness, false)) mChanged = true;
}

void AnimateColor::prepareForFloatFrame(double frame) {
    if (!mAnimated) return;
    if (!mColorSeries.empty()) {
        // Mixed channel by channel between the two neighbouring entries.
        const AnimationSeries<uint32_t>& series = mColorSeries;
        Rgb c;
        // Written as a negation so that a frame that is not a number also takes the first entry.
        if (!(frame >= double(series.index))) {
            c = rgbOf(series.entries.front());
        } else {
            const double i = std::trunc(frame);
            const double t = frame - i;
            // Stopping at the last entry keeps k + 1 below in range. With index 10 and three
            // entries, frame 11.25 gives k = 1 and t = 0.25, while frame 12 already takes the last
            // entry.
            if (i >= double(series.index) + double(series.count()) - 1) {
                c = rgbOf(series.entries.back());
            } else {
                const size_t k = size_t(int64_t(i) - series.index);
                const Rgb x = rgbOf(series.entries[k]), y = rgbOf(series.entries[k + 1]);
                c.r = mixFloat(x.r, y.r, t);
                c.g = mixFloat(x.g, y.g, t);
                c.b = mixFloat(x.b, y.b, t);
            }
        }
        if (!(c == mColor)) {
            mColor = c;
            mChanged = true;
        }
    }
    if (evaluate(mOpacitySeries, frame, mOpacity, true)) mChanged = true;
    if (evaluate(mHueSeries, frame, mHue, true)) mChanged = true;
    if (evaluate(mSaturationSeries, frame, mSaturation, true)) mChanged = true;
    if (evaluate(mBrightnessSeries, frame, mBrightness, true)) mChanged = true;
}

Color AnimateColor::readValue(const Color& base, float s) {
    mChanged = false;
    // Opacity replaces the base alpha in proportion to s instead of multiplying it: opacity 0.5
    // over alpha 1 at s = 0.5 gives 0.75.
    const float alpha = mOpacity * s + base.a() * (1 - s);
    const Color target(mColor.r / 255.f, mColor.g / 255.f, mColor.b / 255.f, 1.f);
    const bool hasColor = !mColorSeries.empty();
    const Color mixed = hasColor ? base * (1 - s) + target * s : base;
    // Without offsets the mixed colour is returned directly, sparing it the whole-number rounding
    // below.
    if (mHue == 0 && mSaturation == 0 && mBrightness == 0) {
        return Color(mixed.r(), mixed.g(), mixed.b(), alpha);
    }

    // Hue, saturation and brightness of the mixed colour.
    const float r = mixed.r(), g = mixed.g(), b = mixed.b();
    const float maxC = std::max({r, g, b});
    const float minC = std::min({r, g, b});
    float hue = 0, saturation = 0, brightness = 0;
    // Black keeps all three at 0, which avoids dividing by maxC. A grey has no delta and keeps hue
    // 0, so raising its saturation tints it red.
    if (maxC != 0) {
        const float delta = maxC - minC;
        saturation = delta / maxC * 100;
        brightness = maxC * 100;
        if (delta != 0) {
            // The largest channel picks the third of the colour circle. Orange (1, 0.5, 0) gives
            // 0.5, hence 30 degrees; (1, 0, 0.5) gives -30, which wraps to 330.
            if (maxC == r) hue = (g - b) / delta;
            else if (maxC == g) hue = (b - r) / delta + 2;
            else hue = (r - g) / delta + 4;
            hue *= 60;
            if (hue < 0) hue += 360;
        }
    }
    hue = std::fmod(hue + mHue * s, 360.f);
    if (hue < 0) hue += 360;
    // An amount or offset past the float range gives infinities, and their
    // products no number at all: bounded before the whole-number steps below.
    const auto percent = [](float v) { return v == v ? std::clamp(v, 0.f, 100.f) : 0.f; };
    saturation = percent(saturation + s * mSaturation);
    brightness = percent(brightness + s * mBrightness);
    if (!std::isfinite(hue)) hue = 0;

    // Back with whole numbers, sector by sector.
    const int H = int(hue) % 360, S = int(saturation), V = int(brightness);
    // A is the largest channel and B the smallest, on a 0 to 255 scale; d is how far the middle
    // channel has moved within the 60 degree sector. H = 30 with S and V at 100 gives A = 255, B =
    // 0, d = 127.5, which is orange again.
    const float A = V * 2.55f;
    const float B = A * (100 - S) / 100;
    const float d = (A - B) * float(H % 60) / 60;
    float red = 0, green = 0, blue = 0;
    switch (H / 60) {
    case 0: red = A; green = B + d; blue = B; break;
    case 1: red = A - d; green = A; blue = B; break;
    case 2: red = B; green = A; blue = B + d; break;
    case 3: red = B; green = A - d; blue = A; break;
    case 4: red = B + d; green = B; blue = A; break;
    default: red = A; green = B; blue = A - d; break;
    }
    return Color(red / 255, green / 255, blue / 255, alpha);
}

} // namespace Core
} // namespace ZKVideoEngine
