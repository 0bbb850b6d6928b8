#pragma once
// The per-character record that text animators fill and text layout and
// drawing read: offsets, scale, skew, rotation, opacity, colours, and the
// extra tracking and line spacing. Built fresh for every evaluation.

#include "core/Color.h"
#include "core/Vec2.h"

namespace ZKVideoEngine {
namespace Core {

struct AnimationData {
    Vec2 anchor;
    Vec2 position;
    Vec2 scale{1, 1};
    Vec2 skew; // x: skew amount, y: skew axis
    float rotation = 0; // degrees
    float opacity = 1;
    // Nil until an animator sets them.
    Color fill{-1, -1, -1, -1};
    Color stroke{-1, -1, -1, -1};
    Vec2 tracking;
    Vec2 lineSpacing;
};

} // namespace Core
} // namespace ZKVideoEngine
