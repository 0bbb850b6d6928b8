/*
 * Computes blend results on the CPU, one pixel at a time and without stored state. composite works
 * out the joint alpha, asks blend for the mode's colour and mixes by coverage. blend uses a table
 * of channel functions where the mode has one, and otherwise trades hue, saturation and lightness
 * between the two colours. The formulas mirror the GLSL in BlendModes.cpp, so the two must change
 * together.
 */
#include "engine/render/BlendModeReference.h"

#include <algorithm>
#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

float lightenf(float base, float blend) { return std::max(blend, base); }
float darkenf(float base, float blend) { return std::min(blend, base); }
float multiplyf(float base, float blend) { return base * blend; }
float averagef(float base, float blend) { return (base + blend) / 2.0f; }
float addf(float base, float blend) { return std::min(base + blend, 1.0f); }
// Serves both Subtract and Linear Burn in the table, as addf serves both Add and Linear Dodge.
float linearBurnf(float base, float blend) { return std::max(base + blend - 1.0f, 0.0f); }
float differencef(float base, float blend) { return std::fabs(base - blend); }
float negationf(float base, float blend) { return 1.0f - std::fabs(1.0f - base - blend); }
float exclusionf(float base, float blend) { return base + blend - 2.0f * base * blend; }
float screenf(float base, float blend) { return 1.0f - (1.0f - base) * (1.0f - blend); }
// Both branches give blend at base 0.5, so the curve has no jump there.
float overlayf(float base, float blend) {
    return base < 0.5f ? 2.0f * base * blend : 1.0f - 2.0f * (1.0f - base) * (1.0f - blend);
}
float softLightf(float base, float blend) {
    return blend < 0.5f ? 2.0f * base * blend + base * base * (1.0f - 2.0f * blend)
                        : std::sqrt(base) * (2.0f * blend - 1.0f) + 2.0f * base * (1.0f - blend);
}
float hardLightf(float base, float blend) { return overlayf(blend, base); }
float colorDodgef(float base, float blend) {
    // Testing for 1 first avoids dividing by zero, which for base 0 would give NaN.
    return blend == 1.0f ? 1.0f : std::min(base / (1.0f - blend), 1.0f);
}
float colorBurnf(float base, float blend) {
    return blend == 0.0f ? 0.0f : std::max(1.0f - (1.0f - base) / blend, 0.0f);
}
float linearLightf(float base, float blend) {
    return blend < 0.5f ? linearBurnf(base, 2.0f * blend) : addf(base, 2.0f * (blend - 0.5f));
}
float vividLightf(float base, float blend) {
    // Each half of the blend range is stretched to 0..1: base 0.75 with blend 0.25 becomes a burn
    // by 0.5, which gives 1 - 0.25 / 0.5 = 0.5.
    return blend < 0.5f ? colorBurnf(base, 2.0f * blend) : colorDodgef(base, 2.0f * (blend - 0.5f));
}
float pinLightf(float base, float blend) {
    return blend < 0.5f ? darkenf(base, 2.0f * blend) : lightenf(base, 2.0f * (blend - 0.5f));
}
float hardMixf(float base, float blend) { return vividLightf(base, blend) < 0.5f ? 0.0f : 1.0f; }
float reflectf(float base, float blend) {
    return blend == 1.0f ? 1.0f : std::min(base * base / (1.0f - blend), 1.0f);
}
float glowf(float base, float blend) { return reflectf(blend, base); }
// Equals 1 - |base - blend|, the complement of Difference.
float phoenixf(float base, float blend) {
    return std::min(base, blend) - std::max(base, blend) + 1.0f;
}

using ChannelFunction = float (*)(float, float);

// Per-channel modes by mode number; null for Normal and the HSL modes.
const ChannelFunction kChannelFunctions[kBlendModeCount] = {
    nullptr,     lightenf,    darkenf,     multiplyf,  averagef,   addf,        linearBurnf,
    differencef, negationf,   exclusionf,  screenf,    overlayf,   softLightf,  hardLightf,
    colorDodgef, colorBurnf,  addf,        linearBurnf, linearLightf, vividLightf, pinLightf,
    hardMixf,    reflectf,    glowf,       phoenixf,   nullptr,    nullptr,     nullptr,
    nullptr,
};

// Callers pass a hue at most a third outside 0..1, so a single wrap is enough. The channel climbs
// from f1 to f2 over the first sixth, holds to one half and falls back to f1 at two thirds.
float hueToRgb(float f1, float f2, float hue) {
    if (hue < 0.0f) hue += 1.0f;
    else if (hue > 1.0f) hue -= 1.0f;
    if (6.0f * hue < 1.0f) return f1 + (f2 - f1) * 6.0f * hue;
    if (2.0f * hue < 1.0f) return f2;
    if (3.0f * hue < 2.0f) return f1 + (f2 - f1) * (2.0f / 3.0f - hue) * 6.0f;
    return f1;
}

} // namespace

void BlendModeReference::rgbToHsl(const float c[3], float hsl[3]) {
    float mn = std::min(std::min(c[0], c[1]), c[2]);
    float mx = std::max(std::max(c[0], c[1]), c[2]);
    float d = mx - mn;
    hsl[0] = 0.0f;
    hsl[1] = 0.0f;
    hsl[2] = (mx + mn) / 2.0f;
    // A grey has no spread, so hue and saturation stay 0 and the divisions by d are skipped.
    if (d == 0.0f) return;
    hsl[1] = hsl[2] < 0.5f ? d / (mx + mn) : d / (2.0f - mx - mn);
    float dR = ((mx - c[0]) / 6.0f + d / 2.0f) / d;
    float dG = ((mx - c[1]) / 6.0f + d / 2.0f) / d;
    float dB = ((mx - c[2]) / 6.0f + d / 2.0f) / d;
    float h;
    // Exact comparison works because mx is a copy of one of the channels. For (1, 0.5, 0), dB - dG
    // is 0.667 - 0.583, a hue of 1/12.
    if (c[0] == mx) h = dB - dG;
    else if (c[1] == mx) h = 1.0f / 3.0f + dR - dB;
    else h = 2.0f / 3.0f + dG - dR;
    // Red as the maximum with blue above green gives a negative hue: (1, 0, 0.5) yields -1/12,
    // which wraps to 11/12.
    if (h < 0.0f) h += 1.0f;
    else if (h > 1.0f) h -= 1.0f;
    hsl[0] = h;
}

void BlendModeReference::hslToRgb(const float hsl[3], float rgb[3]) {
    float h = hsl[0], s = hsl[1], l = hsl[2];
    if (s == 0.0f) {
        rgb[0] = rgb[1] = rgb[2] = l;
        return;
    }
    // f2 is the highest channel value and f1 the lowest. Hue 1/12, saturation 1 and lightness 0.5
    // give 1 and 0, and the result is (1, 0.5, 0).
    float f2 = l < 0.5f ? l * (1.0f + s) : (l + s) - s * l;
    float f1 = 2.0f * l - f2;
    rgb[0] = hueToRgb(f1, f2, h + 1.0f / 3.0f);
    rgb[1] = hueToRgb(f1, f2, h);
    rgb[2] = hueToRgb(f1, f2, h - 1.0f / 3.0f);
}

void BlendModeReference::blend(BlendMode mode, const float base[3], const float blend[3], float out[3]) {
    int index = static_cast<int>(mode);
    if (index > 0 && index < kBlendModeCount && kChannelFunctions[index]) {
        for (int i = 0; i < 3; ++i) out[i] = kChannelFunctions[index](base[i], blend[i]);
        return;
    }
    float baseHsl[3], blendHsl[3], hsl[3];
    rgbToHsl(base, baseHsl);
    rgbToHsl(blend, blendHsl);
    switch (mode) {
    case BlendModeHue:
        hsl[0] = blendHsl[0];
        // rgbToHsl reports hue 0 for a grey, which would tint the result red if the base kept its
        // saturation.
        hsl[1] = (blendHsl[1] == 0.0f || blendHsl[2] == 0.0f) ? 0.0f : baseHsl[1];
        hsl[2] = baseHsl[2];
        break;
    case BlendModeSaturation:
        hsl[0] = baseHsl[0];
        hsl[1] = blendHsl[1];
        hsl[2] = baseHsl[2];
        break;
    case BlendModeColor:
        hsl[0] = blendHsl[0];
        hsl[1] = blendHsl[1];
        hsl[2] = baseHsl[2];
        break;
    case BlendModeLuminosity:
        hsl[0] = baseHsl[0];
        hsl[1] = baseHsl[1];
        hsl[2] = blendHsl[2];
        break;
    default:
        // Normal, and anything unknown, shows the layer as it is.
        for (int i = 0; i < 3; ++i) out[i] = blend[i];
        return;
    }
    hslToRgb(hsl, out);
}

void BlendModeReference::composite(BlendMode mode, const float previous[4], const float source[4],
                                   float out[4]) {
    float sa = source[3];
    float pa = previous[3];
    float fa = sa + pa * (1.0f - sa);
    // Leaving here keeps the division by fa below from being 0 / 0.
    if (fa <= 0.0f) {
        out[0] = out[1] = out[2] = out[3] = 0.0f;
        return;
    }
    float mixed[3];
    // The mixed colour is complete before out is written, so out may be the same array as previous
    // or source.
    blend(mode, previous, source, mixed);
    // With both alphas 0.5, fa is 0.75 and k is 2/3. With pa 0, k is 1 and the source colour comes
    // through unchanged.
    float k = sa / fa;
    for (int i = 0; i < 3; ++i)
        out[i] = (1.0f - k) * previous[i] + k * ((1.0f - pa) * source[i] + pa * mixed[i]);
    out[3] = fa;
}

} // namespace Core
} // namespace ZKVideoEngine
