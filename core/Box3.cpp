/*
 * Keeps an axis-aligned box as two corners and grows, moves, intersects and queries it. The
 * setters that take points start from the inverted empty box or the first point and then expand
 * one point at a time. The modifying methods change the box in place and return it for chaining,
 * while queries leave it alone.
 */
#include "core/Box3.h"

#include <cfloat>

namespace ZKVideoEngine {
namespace Core {

Box3::Box3() {
    makeEmpty();
}

Box3& Box3::makeEmpty() {
    min.set(FLT_MAX, FLT_MAX, FLT_MAX);
    max.set(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    return *this;
}

Box3& Box3::setFromArray(const float* a, int count) {
    makeEmpty();
    if (a == nullptr) return *this;
    // Whole triples only: a trailing partial triple would read past the array.
    for (int i = 0; i + 3 <= count; i += 3) {
        expandByPoint(Vec3(a[i], a[i + 1], a[i + 2]));
    }
    return *this;
}

Box3& Box3::setFromPoints(const Vec3* points, int count) {
    makeEmpty();
    if (points == nullptr || count <= 0) return *this;
    min = points[0];
    max = points[0];
    for (int i = 1; i < count; ++i) expandByPoint(points[i]);
    return *this;
}

Box3& Box3::setFromCenterAndSize(const Vec3& center, const Vec3& size) {
    // A negative size on an axis puts the maximum below the minimum, so isEmpty then reports the
    // box as empty.
    Vec3 half = size / 2;
    min = center - half;
    max = center + half;
    return *this;
}

Box3& Box3::expandByPoint(const Vec3& p) {
    min.getMin(p);
    max.getMax(p);
    return *this;
}

Box3& Box3::expandByVector(const Vec3& v) {
    min.sub(v);
    max.add(v);
    return *this;
}

Box3& Box3::expandByScalar(float s) {
    // Both sides move, so the size grows by twice s: 0 to 1 expanded by 0.5 becomes -0.5 to 1.5.
    min.sub(s);
    max.add(s);
    return *this;
}

bool Box3::isEmpty() const {
    // One inverted axis is enough. A box of zero thickness is not inverted, so a single point such
    // as (5, 5, 5) is not empty.
    if (max.x < min.x || max.y < min.y || max.z < min.z) return true;
    return min.isZero() && max.isZero();
}

Vec3 Box3::getCenter() const {
    return (min + max) / 2;
}

Vec3 Box3::getSize() const {
    // For the empty box this overflows to minus infinity, so test isEmpty before using the size.
    return max - min;
}

bool Box3::containsPoint(const Vec3& p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z &&
           p.z <= max.z;
}

bool Box3::containsBox(const Box3& b) const {
    return b.min.x >= min.x && b.max.x <= max.x && b.min.y >= min.y && b.max.y <= max.y &&
           b.min.z >= min.z && b.max.z <= max.z;
}

bool Box3::intersectsBox(const Box3& b) const {
    if (b.max.x < min.x || b.min.x > max.x) return false;
    if (b.max.y < min.y || b.min.y > max.y) return false;
    if (b.max.z < min.z || b.min.z > max.z) return false;
    return true;
}

Vec3 Box3::getParameter(const Vec3& p) const {
    // Needs extent on every axis. On an axis from 0 to 10, 2.5 gives 0.25, and points outside fall
    // below 0 or above 1.
    return (p - min) / (max - min);
}

Vec3 Box3::clampPoint(const Vec3& p) const {
    Vec3 r(p);
    return r.clamp(min, max);
}

float Box3::distanceToPoint(const Vec3& p) const {
    // Inside the box the clamped point is p itself and the distance is 0. For the unit box and (4,
    // 5, 1), the nearest point is (1, 1, 1) and the distance 5.
    return (clampPoint(p) - p).length();
}

Box3& Box3::intersects(const Box3& b) {
    min.getMax(b.min);
    max.getMin(b.max);
    // Ranges 0 to 4 and 6 to 9 leave a minimum of 6 and a maximum of 4. Resetting all axes keeps
    // leftover corners on the others out of a later union.
    if (isEmpty()) makeEmpty();
    return *this;
}

Box3& Box3::unionBox(const Box3& b) {
    // An empty box changes nothing here because its corners lose every comparison, whereas an
    // all-zero box pulls the origin into the result.
    min.getMin(b.min);
    max.getMax(b.max);
    return *this;
}

Box3& Box3::translate(const Vec3& v) {
    min.add(v);
    max.add(v);
    return *this;
}

} // namespace Core
} // namespace ZKVideoEngine
