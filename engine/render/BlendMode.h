#pragma once

#include <cstdint>

namespace ZKVideoEngine {
namespace Core {

// How a layer is put onto the picture beneath it. The values are those of
// the templates and the project format, so they must not be renumbered.
enum BlendMode : int32_t {
    BlendModeNormal = 0,
    BlendModeLighten = 1,
    BlendModeDarken = 2,
    BlendModeMultiply = 3,
    BlendModeAverage = 4,
    BlendModeAdd = 5,
    BlendModeSubtract = 6,
    BlendModeDifference = 7,
    BlendModeNegation = 8,
    BlendModeExclusion = 9,
    BlendModeScreen = 10,
    BlendModeOverlay = 11,
    BlendModeSoftLight = 12,
    BlendModeHardLight = 13,
    BlendModeColorDodge = 14,
    BlendModeColorBurn = 15,
    BlendModeLinearDodge = 16,
    BlendModeLinearBurn = 17,
    BlendModeLinearLight = 18,
    BlendModeVividLight = 19,
    BlendModePinLight = 20,
    BlendModeHardMix = 21,
    BlendModeReflect = 22,
    BlendModeGlow = 23,
    BlendModePhoenix = 24,
    BlendModeHue = 25,
    BlendModeSaturation = 26,
    BlendModeColor = 27,
    BlendModeLuminosity = 28,
};

const int kBlendModeCount = 29;

} // namespace Core
} // namespace ZKVideoEngine
