/*
 * Holds the GLSL text of the blend modes together with their names, and assembles it into
 * definitions to place in a shader. A table row gives a body, optional helper functions and a flag
 * for bodies that work on one channel. The first request for a definition builds the finished text
 * of the whole table through the shader template, and later requests copy from that cache. Names
 * are read straight from the table. Every lookup passes the same range check, so a mode outside
 * the table gives an empty string.
 */
#include "engine/render/BlendModes.h"

#include "engine/render/ShaderTemplate.h"

#include <array>

namespace ZKVideoEngine {
namespace Core {

namespace {

// Per-channel modes give a float function "<Name>f"; this wrapper applies it
// to r, g and b.
const char* kPerChannelWrapper = R"(
vec3 {{NAME}}(vec3 base, vec3 blend) {
    return vec3({{NAME}}f(base.r, blend.r), {{NAME}}f(base.g, blend.g), {{NAME}}f(base.b, blend.b));
}
)";

// Shared by the four HSL modes; each of their definitions carries its own copy.
const char* kHslFunctions = R"(
vec3 RGBToHSL(vec3 color) {
    vec3 hsl = vec3(0.0);
    float fmin = min(min(color.r, color.g), color.b);
    float fmax = max(max(color.r, color.g), color.b);
    float delta = fmax - fmin;
    hsl.z = (fmax + fmin) / 2.0;
    if (delta != 0.0) {
        if (hsl.z < 0.5) hsl.y = delta / (fmax + fmin);
        else hsl.y = delta / (2.0 - fmax - fmin);
        float deltaR = (((fmax - color.r) / 6.0) + (delta / 2.0)) / delta;
        float deltaG = (((fmax - color.g) / 6.0) + (delta / 2.0)) / delta;
        float deltaB = (((fmax - color.b) / 6.0) + (delta / 2.0)) / delta;
        if (color.r == fmax) hsl.x = deltaB - deltaG;
        else if (color.g == fmax) hsl.x = (1.0 / 3.0) + deltaR - deltaB;
        else hsl.x = (2.0 / 3.0) + deltaG - deltaR;
        if (hsl.x < 0.0) hsl.x += 1.0;
        else if (hsl.x > 1.0) hsl.x -= 1.0;
    }
    return hsl;
}
float HueToRGB(float f1, float f2, float hue) {
    if (hue < 0.0) hue += 1.0;
    else if (hue > 1.0) hue -= 1.0;
    if ((6.0 * hue) < 1.0) return f1 + (f2 - f1) * 6.0 * hue;
    if ((2.0 * hue) < 1.0) return f2;
    if ((3.0 * hue) < 2.0) return f1 + (f2 - f1) * ((2.0 / 3.0) - hue) * 6.0;
    return f1;
}
vec3 HSLToRGB(vec3 hsl) {
    if (hsl.y == 0.0) return vec3(hsl.z);
    float f2;
    if (hsl.z < 0.5) f2 = hsl.z * (1.0 + hsl.y);
    else f2 = (hsl.z + hsl.y) - (hsl.y * hsl.z);
    float f1 = 2.0 * hsl.z - f2;
    return vec3(HueToRGB(f1, f2, hsl.x + (1.0 / 3.0)),
                HueToRGB(f1, f2, hsl.x),
                HueToRGB(f1, f2, hsl.x - (1.0 / 3.0)));
}
)";

// One mode's names and GLSL pieces. A mode that builds on another repeats the functions it needs
// in helpers, so its definition compiles alone. The price is that some definitions cannot share a
// shader: Linear Burn and Linear Light both define BlendLinearBurnf, and GLSL rejects a second
// body for the same signature.
struct BlendModeRow {
    // Lookups go by position and never compare this field, so a row put in the wrong place would
    // be served under another mode's number without any error.
    BlendMode mode;
    // Must match the function names in the body exactly, because the wrapper is generated from it:
    // BlendAdd yields a vec3 BlendAdd that calls BlendAddf three times. A mismatch would surface
    // only when the shader is compiled.
    const char* name;
    // A label that never enters the GLSL, so it may contain spaces, as Soft Light does.
    const char* displayName;
    // False for Normal and the four HSL modes, whose bodies define the vec3 function themselves.
    // The HSL ones need all three channels at once to find a hue.
    bool perChannel;      // body defines "<name>f" and gets the vec3 wrapper
    // GLSL needs a function declared before it is called, hence the place ahead of the body. Hard
    // Light, for example, is Overlay with its arguments swapped and brings BlendOverlayf along
    // here.
    const char* helpers;  // helper functions placed before the body, or null
    // The formulas have scalar counterparts in BlendModeReference.cpp with the same branch points,
    // so edit both together. Where a divisor can reach zero, the body tests for it first: Color
    // Dodge returns 1.0 for blend 1.0 before it would divide by 1.0 - blend.
    const char* body;
};

// In mode order; the index is the mode.
const BlendModeRow kRows[kBlendModeCount] = {
    {BlendModeNormal, "BlendNormal", "Normal", false, nullptr, R"(
vec3 BlendNormal(vec3 base, vec3 blend) { return blend; }
)"},
    {BlendModeLighten, "BlendLighten", "Lighten", true, nullptr, R"(
float BlendLightenf(float base, float blend) { return max(blend, base); }
)"},
    {BlendModeDarken, "BlendDarken", "Darken", true, nullptr, R"(
float BlendDarkenf(float base, float blend) { return min(blend, base); }
)"},
    {BlendModeMultiply, "BlendMultiply", "Multiply", true, nullptr, R"(
float BlendMultiplyf(float base, float blend) { return base * blend; }
)"},
    {BlendModeAverage, "BlendAverage", "Average", true, nullptr, R"(
float BlendAveragef(float base, float blend) { return (base + blend) / 2.0; }
)"},
    {BlendModeAdd, "BlendAdd", "Add", true, nullptr, R"(
float BlendAddf(float base, float blend) { return min(base + blend, 1.0); }
)"},
    {BlendModeSubtract, "BlendSubtract", "Subtract", true, nullptr, R"(
float BlendSubtractf(float base, float blend) { return max(base + blend - 1.0, 0.0); }
)"},
    {BlendModeDifference, "BlendDifference", "Difference", true, nullptr, R"(
float BlendDifferencef(float base, float blend) { return abs(base - blend); }
)"},
    {BlendModeNegation, "BlendNegation", "Negation", true, nullptr, R"(
float BlendNegationf(float base, float blend) { return 1.0 - abs(1.0 - base - blend); }
)"},
    {BlendModeExclusion, "BlendExclusion", "Exclusion", true, nullptr, R"(
float BlendExclusionf(float base, float blend) { return base + blend - 2.0 * base * blend; }
)"},
    {BlendModeScreen, "BlendScreen", "Screen", true, nullptr, R"(
float BlendScreenf(float base, float blend) { return 1.0 - ((1.0 - base) * (1.0 - blend)); }
)"},
    {BlendModeOverlay, "BlendOverlay", "Overlay", true, nullptr, R"(
float BlendOverlayf(float base, float blend) {
    return base < 0.5 ? (2.0 * base * blend) : (1.0 - 2.0 * (1.0 - base) * (1.0 - blend));
}
)"},
    {BlendModeSoftLight, "BlendSoftLight", "Soft Light", true, nullptr, R"(
float BlendSoftLightf(float base, float blend) {
    return blend < 0.5 ? (2.0 * base * blend + base * base * (1.0 - 2.0 * blend))
                       : (sqrt(base) * (2.0 * blend - 1.0) + 2.0 * base * (1.0 - blend));
}
)"},
    {BlendModeHardLight, "BlendHardLight", "Hard Light", true, R"(
float BlendOverlayf(float base, float blend) {
    return base < 0.5 ? (2.0 * base * blend) : (1.0 - 2.0 * (1.0 - base) * (1.0 - blend));
}
)", R"(
float BlendHardLightf(float base, float blend) { return BlendOverlayf(blend, base); }
)"},
    {BlendModeColorDodge, "BlendColorDodge", "Color Dodge", true, nullptr, R"(
float BlendColorDodgef(float base, float blend) {
    return blend == 1.0 ? 1.0 : min(base / (1.0 - blend), 1.0);
}
)"},
    {BlendModeColorBurn, "BlendColorBurn", "Color Burn", true, nullptr, R"(
float BlendColorBurnf(float base, float blend) {
    return blend == 0.0 ? 0.0 : max(1.0 - (1.0 - base) / blend, 0.0);
}
)"},
    {BlendModeLinearDodge, "BlendLinearDodge", "Linear Dodge", true, nullptr, R"(
float BlendLinearDodgef(float base, float blend) { return min(base + blend, 1.0); }
)"},
    {BlendModeLinearBurn, "BlendLinearBurn", "Linear Burn", true, nullptr, R"(
float BlendLinearBurnf(float base, float blend) { return max(base + blend - 1.0, 0.0); }
)"},
    {BlendModeLinearLight, "BlendLinearLight", "Linear Light", true, R"(
float BlendLinearBurnf(float base, float blend) { return max(base + blend - 1.0, 0.0); }
float BlendLinearDodgef(float base, float blend) { return min(base + blend, 1.0); }
)", R"(
float BlendLinearLightf(float base, float blend) {
    return blend < 0.5 ? BlendLinearBurnf(base, 2.0 * blend) : BlendLinearDodgef(base, 2.0 * (blend - 0.5));
}
)"},
    {BlendModeVividLight, "BlendVividLight", "Vivid Light", true, R"(
float BlendColorDodgef(float base, float blend) {
    return blend == 1.0 ? 1.0 : min(base / (1.0 - blend), 1.0);
}
float BlendColorBurnf(float base, float blend) {
    return blend == 0.0 ? 0.0 : max(1.0 - (1.0 - base) / blend, 0.0);
}
)", R"(
float BlendVividLightf(float base, float blend) {
    return blend < 0.5 ? BlendColorBurnf(base, 2.0 * blend) : BlendColorDodgef(base, 2.0 * (blend - 0.5));
}
)"},
    {BlendModePinLight, "BlendPinLight", "Pin Light", true, R"(
float BlendLightenf(float base, float blend) { return max(blend, base); }
float BlendDarkenf(float base, float blend) { return min(blend, base); }
)", R"(
float BlendPinLightf(float base, float blend) {
    return blend < 0.5 ? BlendDarkenf(base, 2.0 * blend) : BlendLightenf(base, 2.0 * (blend - 0.5));
}
)"},
    {BlendModeHardMix, "BlendHardMix", "Hard Mix", true, R"(
float BlendColorDodgef(float base, float blend) {
    return blend == 1.0 ? 1.0 : min(base / (1.0 - blend), 1.0);
}
float BlendColorBurnf(float base, float blend) {
    return blend == 0.0 ? 0.0 : max(1.0 - (1.0 - base) / blend, 0.0);
}
float BlendVividLightf(float base, float blend) {
    return blend < 0.5 ? BlendColorBurnf(base, 2.0 * blend) : BlendColorDodgef(base, 2.0 * (blend - 0.5));
}
)", R"(
float BlendHardMixf(float base, float blend) { return BlendVividLightf(base, blend) < 0.5 ? 0.0 : 1.0; }
)"},
    {BlendModeReflect, "BlendReflect", "Reflect", true, nullptr, R"(
float BlendReflectf(float base, float blend) {
    return blend == 1.0 ? 1.0 : min(base * base / (1.0 - blend), 1.0);
}
)"},
    {BlendModeGlow, "BlendGlow", "Glow", true, R"(
float BlendReflectf(float base, float blend) {
    return blend == 1.0 ? 1.0 : min(base * base / (1.0 - blend), 1.0);
}
)", R"(
float BlendGlowf(float base, float blend) { return BlendReflectf(blend, base); }
)"},
    {BlendModePhoenix, "BlendPhoenix", "Phoenix", true, nullptr, R"(
float BlendPhoenixf(float base, float blend) { return min(base, blend) - max(base, blend) + 1.0; }
)"},
    // A grey blend colour (saturation 0) or black one has no hue to give.
    {BlendModeHue, "BlendHue", "Hue", false, kHslFunctions, R"(
vec3 BlendHue(vec3 base, vec3 blend) {
    vec3 baseHSL = RGBToHSL(base);
    vec3 blendHSL = RGBToHSL(blend);
    float saturation = (blendHSL.y == 0.0 || blendHSL.z == 0.0) ? 0.0 : baseHSL.y;
    return HSLToRGB(vec3(blendHSL.x, saturation, baseHSL.z));
}
)"},
    {BlendModeSaturation, "BlendSaturation", "Saturation", false, kHslFunctions, R"(
vec3 BlendSaturation(vec3 base, vec3 blend) {
    vec3 baseHSL = RGBToHSL(base);
    return HSLToRGB(vec3(baseHSL.x, RGBToHSL(blend).y, baseHSL.z));
}
)"},
    {BlendModeColor, "BlendColor", "Color", false, kHslFunctions, R"(
vec3 BlendColor(vec3 base, vec3 blend) {
    vec3 blendHSL = RGBToHSL(blend);
    return HSLToRGB(vec3(blendHSL.x, blendHSL.y, RGBToHSL(base).z));
}
)"},
    {BlendModeLuminosity, "BlendLuminosity", "Luminosity", false, kHslFunctions, R"(
vec3 BlendLuminosity(vec3 base, vec3 blend) {
    vec3 baseHSL = RGBToHSL(base);
    return HSLToRGB(vec3(baseHSL.x, baseHSL.y, RGBToHSL(blend).z));
}
)"},
};

// The enum has a fixed int32_t base, so it can carry numbers that name no mode, such as -1 or 29.
// Those give null here, and the callers turn null into an empty string.
const BlendModeRow* rowOf(BlendMode mode) {
    int index = static_cast<int>(mode);
    if (index < 0 || index >= kBlendModeCount) return nullptr;
    return &kRows[index];
}

// The order is fixed by the calls: the body uses the helpers and the wrapper uses the body. For
// Pin Light that means BlendLightenf and BlendDarkenf, then BlendPinLightf, then the vec3
// BlendPinLight.
const char* kDefinitionTemplate = "{{HELPERS}}{{BODY}}{{WRAPPER}}";

std::string buildDefinition(const BlendModeRow& row) {
    std::string wrapper;
    // Other rows leave the wrapper empty. A wrapper for BlendHue would define that vec3 function
    // twice and call a BlendHuef that does not exist.
    if (row.perChannel) wrapper = ShaderTemplate::fill(kPerChannelWrapper, {{"NAME", row.name}});
    // Null helpers become an empty text, since a string cannot be built from a null pointer, and
    // the placeholder then disappears from the result.
    return ShaderTemplate::fill(kDefinitionTemplate,
                                {{"HELPERS", row.helpers ? row.helpers : ""},
                                 {"BODY", row.body},
                                 {"WRAPPER", wrapper}});
}

} // namespace

// This is the vec3 function to call in a shader that includes the GetBlendDefineStr text for the
// same mode.
std::string BlendModes::GetBlendName(BlendMode mode) {
    const BlendModeRow* row = rowOf(mode);
    return row ? row->name : "";
}

std::string BlendModes::GetBlendDisplayName(BlendMode mode) {
    const BlendModeRow* row = rowOf(mode);
    return row ? row->displayName : "";
}

std::string BlendModes::GetBlendDefineStr(BlendMode mode) {
    // Assembled once per mode; the texts never change while the process runs.
    static const std::array<std::string, kBlendModeCount> kDefinitions = [] {
        // As the initialiser of a function-local static, this runs once even if several threads
        // make the first call together; the others wait for it to finish. The first call therefore
        // pays for building all 29 texts, whichever mode it asks for.
        std::array<std::string, kBlendModeCount> all;
        for (int i = 0; i < kBlendModeCount; ++i) all[i] = buildDefinition(kRows[i]);
        return all;
    }();
    const BlendModeRow* row = rowOf(mode);
    // A non-null row proves that the mode is within 0..28, so indexing the cache needs no further
    // check. The caller receives its own copy and can edit it without touching the cached text.
    return row ? kDefinitions[static_cast<int>(mode)] : "";
}

} // namespace Core
} // namespace ZKVideoEngine
