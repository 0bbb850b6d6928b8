#pragma once

#include "shape/ShapeCache.h"

namespace ZKVideoEngine {
namespace Core {

// Fill geometry: one triangle fan per run, optional anti-aliasing fringe
// strips and a cover quad over the bounds.
class ShapeFillCache : public ShapeCache {
public:
    explicit ShapeFillCache(DrawableShape* drawable) : ShapeCache(drawable) {}

    bool cacheShape(bool force) override;
};

} // namespace Core
} // namespace ZKVideoEngine
