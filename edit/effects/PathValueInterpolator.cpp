#include "edit/effects/PathValueInterpolator.h"

#include "shape/Path.h"

#include <cmath>

namespace ZKVideoEngine {
namespace Core {

PathValueInterpolator::PathValueInterpolator(const Path& path)
    : mPath(path.duplicate()), mFirstPoint(path.getFirstPoint()), mLastPoint(path.getLastPoint()) {}

PathValueInterpolator::PathValueInterpolator(const PathValueInterpolator& other)
    : ProgressInterpolator(other),
      mPath(other.mPath->duplicate()),
      mFirstPoint(other.mFirstPoint),
      mLastPoint(other.mLastPoint) {}

PathValueInterpolator::~PathValueInterpolator() { delete mPath; }

float PathValueInterpolator::interpolate(float progress) {
    const float rise = mLastPoint.y - mFirstPoint.y;
    // A curve that ends at the height it starts has no scale to normalise by:
    // ease linearly rather than divide by zero.
    if (std::fabs(rise) < 1e-6f || !std::isfinite(rise)) return progress;
    const float x = mFirstPoint.x + progress * (mLastPoint.x - mFirstPoint.x);
    float y = 0;
    if (!mPath->getYForX(x, &y, kSamples)) return 0;
    return (y - mFirstPoint.y) / rise;
}

} // namespace Core
} // namespace ZKVideoEngine
