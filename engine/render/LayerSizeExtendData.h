#pragma once

#include "core/Vec2.h"
#include "core/Vec2i.h"

namespace ZKVideoEngine {
namespace Core {

// Size bookkeeping of a layer's effect chain. Effects that draw outside the
// layer's bounds grow size and move the origin; the layer shifts its local
// matrix by the growth so the picture stays where it was.
struct LayerSizeExtendData {
    Vec2i size;        // the picture after the effects that ran so far
    Vec2 offset;       // total shift of the origin caused by the growth so far
    Vec2i inputSize;   // the size before the effect that runs now
    Vec2i baseSize;    // the layer's own picture size
    Vec2 stepOffset;   // shift caused by the last growing effect alone
};

} // namespace Core
} // namespace ZKVideoEngine
