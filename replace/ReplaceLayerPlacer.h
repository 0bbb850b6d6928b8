#pragma once
// Moves a replaced layer so that its top-left corner (anchor 0) lands on a
// point of the composition holding it, whatever its parent does: the point is
// taken through the inverse of the parent's world transform at the layer's in
// point, and the layer's keyframed transform is replaced by that one pose.

#include "core/Vec2.h"

namespace ZKVideoEngine {
namespace Core {

class RenderLayer;

class ReplaceLayerPlacer {
public:
    static void placeAt(RenderLayer* layer, const Vec2& point);
};

} // namespace Core
} // namespace ZKVideoEngine
