/*
 * Implements the longer operations of Vec3: comparison, lengths, per-component limits, and
 * transforms by matrices and quaternions. Methods returning Vec3& overwrite the object and allow
 * chaining, the const ones return a new value. Matrices are read column by column, with the
 * translation in elements 12 to 14. The transforms hand their results to set by value, so x, y and
 * z keep their old values until all three sums are done.
 */
#include "core/Vec3.h"

#include "core/Mat4.h"
#include "core/Quaternion.h"

#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

// An absolute tolerance: from 16 upward neighbouring floats lie about 1.9e-6 apart, so there ==
// amounts to exact equality.
const float kEpsilon = 1e-6f;

} // namespace

Vec3& Vec3::set(int i, float f) {
    if (i == 0) x = f;
    else if (i == 1) y = f;
    else z = f;
    return *this;
}

bool Vec3::operator==(const Vec3& v) const {
    return equal(v, kEpsilon);
}

bool Vec3::equal(const Vec3& v, float tol) const {
    // A NaN in either vector fails the comparison, so such a vector does not even equal itself.
    return std::fabs(x - v.x) <= tol && std::fabs(y - v.y) <= tol && std::fabs(z - v.z) <= tol;
}

int Vec3::largestAbsComponent() const {
    float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    // Strict comparisons settle ties: (2, 2, 1) gives 1 and (3, 1, 3) gives 2.
    if (ax > ay && ax > az) return 0;
    if (ay > az) return 1;
    return 2;
}

Vec3 Vec3::cross(const Vec3& v) const {
    return Vec3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
}

float Vec3::angleBetween(const Vec3& v) const {
    return std::acos(dot(v) / (length() * v.length()));
}

float Vec3::length() const {
    return std::sqrt(lengthSquare());
}

float Vec3::distance(const Vec3& v) const {
    return std::sqrt(distanceSquare(v));
}

float Vec3::distanceSquare(const Vec3& v) const {
    return (*this - v).lengthSquare();
}

Vec3& Vec3::setLength(float len) {
    float l = length();
    // A zero vector has no direction to keep, and len / l would divide by zero. Otherwise (3, 4,
    // 0) set to length 10 is scaled by 10 / 5 to (6, 8, 0).
    if (l == 0) return set(len, 0, 0);
    return mult(len / l);
}

Vec3& Vec3::normalize() {
    float l = length();
    if (l == 0) return set(1, 0, 0);
    return divide(l);
}

Vec3& Vec3::setInvert() {
    return set(1 / x, 1 / y, 1 / z);
}

Vec3 Vec3::invert() const {
    return Vec3(1 / x, 1 / y, 1 / z);
}

Vec3& Vec3::ortho(const Vec3& v) {
    Vec3 axis;
    // The old components choose the axis, so this must run before the assignment below. With both
    // vectors (0, 0, 5) the axis is (0, 1, 0), the cross product (-5, 0, 0) and the result (-1, 0,
    // 0).
    switch (largestAbsComponent()) {
    case 0: axis.set(0, 0, 1); break;
    case 1: axis.set(1, 0, 0); break;
    default: axis.set(0, 1, 0); break;
    }
    *this = v.cross(axis);
    return normalize();
}

Vec3 Vec3::lerp(const Vec3& a, const Vec3& b, float t) {
    // t is not limited to 0..1; values outside extrapolate beyond a or b.
    return a * (1 - t) + b * t;
}

Vec3& Vec3::getMin(const Vec3& v) {
    if (v.x < x) x = v.x;
    if (v.y < y) y = v.y;
    if (v.z < z) z = v.z;
    return *this;
}

Vec3& Vec3::getMax(const Vec3& v) {
    if (v.x > x) x = v.x;
    if (v.y > y) y = v.y;
    if (v.z > z) z = v.z;
    return *this;
}

// Expects lo <= hi in each component. A NaN component fails both tests and stays NaN.
Vec3& Vec3::clamp(const Vec3& lo, const Vec3& hi) {
    if (x < lo.x) x = lo.x;
    else if (x > hi.x) x = hi.x;
    if (y < lo.y) y = lo.y;
    else if (y > hi.y) y = hi.y;
    if (z < lo.z) z = lo.z;
    else if (z > hi.z) z = hi.z;
    return *this;
}

Vec3 Vec3::floor() const {
    return Vec3(std::floor(x), std::floor(y), std::floor(z));
}

Vec3& Vec3::applyMatrix4(const Mat4& mat) {
    const float* m = mat.m;
    return set(m[0] * x + m[4] * y + m[8] * z + m[12],
               m[1] * x + m[5] * y + m[9] * z + m[13],
               m[2] * x + m[6] * y + m[10] * z + m[14]);
}

Vec3& Vec3::applyProjection(const Mat4& mat) {
    const float* m = mat.m;
    // Must be computed before applyMatrix4 overwrites x, y and z.
    float d = m[3] * x + m[7] * y + m[11] * z + m[15];
    applyMatrix4(mat);
    return divide(d);
}

// Computes q * (v, 0) * conjugate(q), which is a pure rotation only for a unit q; otherwise the
// result is also scaled by the squared length of q.
Vec3& Vec3::applyQuaternion(const Quaternion& q) {
    float ix = q.w * x + q.y * z - q.z * y;
    float iy = q.w * y + q.z * x - q.x * z;
    float iz = q.w * z + q.x * y - q.y * x;
    float iw = -q.x * x - q.y * y - q.z * z;
    return set(ix * q.w - iw * q.x - iy * q.z + iz * q.y,
               iy * q.w - iw * q.y - iz * q.x + ix * q.z,
               iz * q.w - iw * q.z - ix * q.y + iy * q.x);
}

Vec3& Vec3::transformDirection(const Mat4& mat) {
    // Elements 12 to 14 are left out because a translation must not affect a direction.
    const float* m = mat.m;
    set(m[0] * x + m[4] * y + m[8] * z,
        m[1] * x + m[5] * y + m[9] * z,
        m[2] * x + m[6] * y + m[10] * z);
    return normalize();
}

Vec3& Vec3::setFromMatrixPosition(const Mat4& mat) {
    return set(mat.m[12], mat.m[13], mat.m[14]);
}

Vec3& Vec3::setFromMatrixColumn(const Mat4& mat, int i) {
    // i runs from 0 to 3; column 3 starts at element 12 and is the translation.
    return set(mat.m[4 * i], mat.m[4 * i + 1], mat.m[4 * i + 2]);
}

Vec3& Vec3::fromArray(const float* a, int i) {
    return set(a[i], a[i + 1], a[i + 2]);
}

void Vec3::toArray(float* a, int i) const {
    a[i] = x;
    a[i + 1] = y;
    a[i + 2] = z;
}

} // namespace Core
} // namespace ZKVideoEngine
