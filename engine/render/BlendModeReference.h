#pragma once

#include "engine/render/BlendMode.h"

namespace ZKVideoEngine {
namespace Core {

// Plain scalar evaluation of every blend mode and of the over step that the
// blend shaders put around it. It is the reference the GPU results are
// checked against, so it follows the formulas literally, in float.
class BlendModeReference {
public:
    // Per-channel result of a mode; base is the colour beneath, blend the
    // layer's, both straight colours 0..1. A mode outside 0..28 gives blend.
    static void blend(BlendMode mode, const float base[3], const float blend[3], float out[3]);

    // A straight RGBA source (its alpha already multiplied by opacity and
    // coverage) over a straight RGBA previous picture:
    //   fa  = sa + pa (1 - sa)
    //   rgb = (1 - sa/fa) prev + (sa/fa) ((1 - pa) src + pa Blend(prev, src))
    // Where both alphas are 0 the result is transparent black.
    static void composite(BlendMode mode, const float previous[4], const float source[4], float out[4]);

    // The HSL conversions of the hue, saturation, colour and luminosity modes.
    static void rgbToHsl(const float rgb[3], float hsl[3]);
    static void hslToRgb(const float hsl[3], float rgb[3]);
};

} // namespace Core
} // namespace ZKVideoEngine
