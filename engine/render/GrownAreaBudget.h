#pragma once
// The bounds on destinations an effect chain makes beyond its layer's own
// picture: one destination takes at most kLayerPixels and no side past the
// context's GL_MAX_TEXTURE_SIZE; all grown destinations of one frame of a
// scene take at most kScenePixels together. A destination over a bound is
// made smaller, in proportion, and the effect draws its whole area into it
// at that lower resolution; the clamp is logged once per size.

#include "core/Vec2i.h"

#include <cstdint>

namespace ZKVideoEngine {
namespace Core {

class GrownAreaBudget {
public:
    // 64 MiB of RGBA for one destination, 256 MiB for a frame of the scene.
    static constexpr int64_t kLayerPixels = int64_t(4096) * 4096;
    static constexpr int64_t kScenePixels = 4 * kLayerPixels;

    // A new frame: nothing is charged yet.
    void startFrame() { mUsed = 0; }
    // The size to make a destination of `wanted` preview pixels at, for a
    // layer whose own picture is `own`: `wanted` itself within the bounds.
    // A destination larger than `own` is grown and charged to the frame.
    // `copies` destinations of that size are made. `what` names the effect
    // in the log line; `logged` is the caller's memory of the last clamp it
    // logged.
    Vec2i fit(const Vec2i& wanted, const Vec2i& own, const char* what, Vec2i& logged, int copies = 1);
    int64_t used() const { return mUsed; }
    // For tests: smaller bounds, and a texture limit instead of the context's.
    void setLimits(int64_t layerPixels, int64_t scenePixels) {
        mLayerPixels = layerPixels;
        mScenePixels = scenePixels;
    }
    void setMaxTextureSide(int side) { mMaxSide = side; }

private:
    int maxTextureSide();

    int64_t mLayerPixels = kLayerPixels;
    int64_t mScenePixels = kScenePixels;
    int64_t mUsed = 0;
    // Asked of the context once; 0 when it gives nothing.
    int mMaxSide = -1;
};

} // namespace Core
} // namespace ZKVideoEngine
