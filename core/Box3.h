#pragma once

#include "core/Vec3.h"

namespace ZKVideoEngine {
namespace Core {

// Axis-aligned 3D box. The empty box has its minimum at the largest and its
// maximum at the lowest finite float, so the first point it is expanded by
// overwrites both corners.
class Box3 {
public:
    Vec3 min;
    Vec3 max;

    Box3();
    Box3(const Vec3& minCorner, const Vec3& maxCorner) : min(minCorner), max(maxCorner) {}
    Box3(const Box3& other) = default;
    Box3& operator=(const Box3& other) = default;

    Box3& set(const Vec3& minCorner, const Vec3& maxCorner) {
        min = minCorner;
        max = maxCorner;
        return *this;
    }
    Box3& makeEmpty();

    bool operator==(const Box3& b) const { return min == b.min && max == b.max; }
    bool operator!=(const Box3& b) const { return !(*this == b); }

    // count is the number of floats, a multiple of 3.
    Box3& setFromArray(const float* a, int count);
    Box3& setFromPoints(const Vec3* points, int count);
    Box3& setFromCenterAndSize(const Vec3& center, const Vec3& size);

    Box3& expandByPoint(const Vec3& p);
    Box3& expandByVector(const Vec3& v);
    Box3& expandByScalar(float s);

    // Also true for the all-zero box, which callers use as "unset".
    bool isEmpty() const;
    Vec3 getCenter() const;
    Vec3 getSize() const;

    bool containsPoint(const Vec3& p) const;
    bool containsBox(const Box3& b) const;
    // Boxes that only touch intersect.
    bool intersectsBox(const Box3& b) const;

    // Position of p relative to the corners, 0..1 inside the box.
    Vec3 getParameter(const Vec3& p) const;
    Vec3 clampPoint(const Vec3& p) const;
    float distanceToPoint(const Vec3& p) const;

    // In place: the overlap with b, made empty when there is none.
    Box3& intersects(const Box3& b);
    Box3& unionBox(const Box3& b);
    Box3& translate(const Vec3& v);
};

} // namespace Core
} // namespace ZKVideoEngine
