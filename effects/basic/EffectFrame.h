#pragma once
// What every image effect asks of the layer it draws for.
//
// Which frame an effect's parameters belong to: a layer hands its effect
// chain the composition time (a look-up effect tests another layer's
// visibility and prepares it at that time, and the indexed parameters of the
// parameterised effects count from a composition frame). The rows of the
// row-based effects carry no first frame: row i belongs to frame i of the
// layer's content, so they are picked at the layer's source time, the
// composition time mapped through the layer's start, stretch and time
// remapping. A stand-alone effect has no layer between it and its renderer
// and takes the time as it is.

#include "core/TimeUnit.h"
#include "engine/gl/GLTexture.h"
#include "core/Vec2.h"
#include "core/Vec2i.h"

#include <cstdint>

namespace ZKVideoEngine {
namespace Core {

class RenderEffect;

class EffectFrame {
public:
    // The frame of the layer's content at composition time `time`.
    static int64_t sourceFrame(const RenderEffect& effect, const TimeUnit& time);
    // A size given at full size, scaled by the renderer's preview ratio.
    static float scaled(const RenderEffect& effect, float value);
    static Vec2 scaled(const RenderEffect& effect, const Vec2& value);
    // The size an effect draws at, in preview pixels: its own size when it
    // stands alone, else its layer's size after the effects before it; the
    // layer's scaled size when both come out 0.
    static Vec2i drawSize(RenderEffect& effect);
    // The same size at full size (composition pixels).
    static Vec2i fullSize(RenderEffect& effect);
    // The "flip" uniform of an input: -1 when it is stored the other way up.
    static float flipOf(GLTexture texture) { return texture.flipped ? -1.0f : 1.0f; }
};

} // namespace Core
} // namespace ZKVideoEngine
