#pragma once
// The easing of a keyframe drawn as a curve: the curve is read as a graph of
// progress against time from its first point to its last, so a linear
// progress becomes the curve's normalised height there. The result is not
// clamped: a curve rising above its end overshoots 1.

#include "core/ProgressInterpolator.h"
#include "core/Vec2.h"

namespace ZKVideoEngine {
namespace Core {

class Path;

class PathValueInterpolator : public ProgressInterpolator {
public:
    // Samples taken along a curve segment when looking up a height.
    static const int kSamples = 200;

    explicit PathValueInterpolator(const Path& path);
    PathValueInterpolator(const PathValueInterpolator& other);
    PathValueInterpolator& operator=(const PathValueInterpolator&) = delete;
    ~PathValueInterpolator() override;

    float interpolate(float progress) override;

private:
    Path* mPath;
    Vec2 mFirstPoint;
    Vec2 mLastPoint;
};

} // namespace Core
} // namespace ZKVideoEngine
