/*
 * Builds, combines and interpolates rotations stored as four floats. The setters convert from axis
 * and angle, two directions, a matrix or Euler angles and write into this object, mostly returning
 * it for chaining. All products go through multiplyQuaternions, and lerp goes through slerp. The
 * rotation formulas assume unit length, so a caller that chains many products should call
 * normalize() now and then to remove rounding drift.
 */
#include "core/Quaternion.h"

#include <cmath>

#include "core/Euler.h"
#include "core/MathUtil.h"
#include "core/Mat4.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

// Element in row r and column c (both from 1) of the column-major matrix.
float at(const Mat4& m, int r, int c) {
    // Row 3, column 2 is m.m[(2 - 1) * 4 + 2], that is m.m[6].
    return m.m[(c - 1) * 4 + (r - 1)];
}

} // namespace

// Half the angle is used because a quaternion acts on a vector twice. A quarter turn about z gives
// (0, 0, 0.7071, 0.7071). The result has unit length only if the axis has.
Quaternion::Quaternion(const Vec3& axis, float angle) {
    const float s = std::sin(angle / 2);
    x = axis.x * s;
    y = axis.y * s;
    z = axis.z * s;
    w = std::cos(angle / 2);
}

Quaternion::Quaternion(const Vec3& from, const Vec3& to) : Quaternion() {
    setWithDirection(from, to);
}

Quaternion& Quaternion::set(const Vec3& axis, float angle) {
    Vec3 unit = axis;
    unit.normalize();
    *this = Quaternion(unit, angle);
    return *this;
}

Quaternion& Quaternion::set(float xValue, float yValue, float zValue) {
    x = xValue;
    y = yValue;
    z = zValue;
    return *this;
}

Quaternion& Quaternion::set(float xValue, float yValue, float zValue, float wValue) {
    x = xValue;
    y = yValue;
    z = zValue;
    w = wValue;
    return *this;
}

// For unit vectors the cross product has length sin(angle) and r is 1 + cos(angle); scaling both
// to unit length yields the half-angle form without trigonometry. From (1, 0, 0) to (0, 1, 0), v
// is (0, 0, 1) and r is 1, which normalises to a quarter turn about z.
Quaternion& Quaternion::setWithDirection(const Vec3& from, const Vec3& to) {
    float r = from.dot(to) + 1;
    Vec3 v;
    if (r < 1e-6f) {
        // Opposite vectors: any axis perpendicular to from does the half turn.
        r = 0;
        // Using the larger of x and z keeps v from being zero. If both are 0, from lies along y
        // and the second form gives (0, 0, from.y).
        if (std::fabs(from.x) > std::fabs(from.z)) {
            v.set(-from.y, from.x, 0);
        } else {
            v.set(0, -from.z, from.y);
        }
    } else {
        v = from.cross(to);
    }
    set(v.x, v.y, v.z, r);
    const float len = length();
    if (len == 0) {
        *this = Quaternion();
    } else {
        x /= len;
        y /= len;
        z /= len;
        w /= len;
    }
    return *this;
}

// Finds one component from the diagonal and the rest from sums or differences of mirrored
// elements. The branches choose a component that is well away from zero, since the others are
// divided by it.
Quaternion& Quaternion::setWithMat4(const Mat4& m) {
    const float m11 = at(m, 1, 1), m12 = at(m, 1, 2), m13 = at(m, 1, 3);
    const float m21 = at(m, 2, 1), m22 = at(m, 2, 2), m23 = at(m, 2, 3);
    const float m31 = at(m, 3, 1), m32 = at(m, 3, 2), m33 = at(m, 3, 3);
    const float trace = m11 + m22 + m33;
    if (trace > 0) {
        // s is 1 / (4w): the identity has trace 3, so s is 0.25 and w is 1.
        const float s = 0.5f / std::sqrt(trace + 1);
        w = 0.25f / s;
        x = (m32 - m23) * s;
        y = (m13 - m31) * s;
        z = (m21 - m12) * s;
    } else if (m11 > m22 && m11 > m33) {
        // s is 4x here. A half turn about x has the diagonal 1, -1, -1, so s is 4, x is 1 and w is
        // 0.
        const float s = 2 * std::sqrt(1 + m11 - m22 - m33);
        w = (m32 - m23) / s;
        x = s / 4;
        y = (m12 + m21) / s;
        z = (m13 + m31) / s;
    } else if (m22 > m33) {
        const float s = 2 * std::sqrt(1 + m22 - m11 - m33);
        w = (m13 - m31) / s;
        x = (m12 + m21) / s;
        y = s / 4;
        z = (m23 + m32) / s;
    } else {
        const float s = 2 * std::sqrt(1 + m33 - m11 - m22);
        w = (m21 - m12) / s;
        x = (m13 + m31) / s;
        y = (m23 + m32) / s;
        z = s / 4;
    }
    return *this;
}

// Multiplies out three single-axis rotations. The eight products are the same for every order;
// only the signs differ. XYZ equals qx × qy × qz, so the z rotation reaches a vector first. With
// only one non-zero angle all orders agree.
Quaternion& Quaternion::setWithEuler(const Euler& e) {
    const float c1 = std::cos(e.x / 2), s1 = std::sin(e.x / 2);
    const float c2 = std::cos(e.y / 2), s2 = std::sin(e.y / 2);
    const float c3 = std::cos(e.z / 2), s3 = std::sin(e.z / 2);
    const float p1 = s1 * c2 * c3, p2 = c1 * s2 * s3;
    const float q1 = c1 * s2 * c3, q2 = s1 * c2 * s3;
    const float r1 = c1 * c2 * s3, r2 = s1 * s2 * c3;
    const float w1 = c1 * c2 * c3, w2 = s1 * s2 * s3;

    // Order 0 is the default order: read literally it would give the zero
    // quaternion, which scales everything it touches to nothing.
    const int order = e.order == 0 ? Euler::XYZ : static_cast<int>(e.order);
    switch (order) {
    case Euler::XYZ: set(p1 + p2, q1 - q2, r1 + r2, w1 - w2); break;
    case Euler::YZX: set(p1 + p2, q1 + q2, r1 - r2, w1 - w2); break;
    case Euler::ZXY: set(p1 - p2, q1 + q2, r1 + r2, w1 - w2); break;
    case Euler::XZY: set(p1 - p2, q1 - q2, r1 + r2, w1 + w2); break;
    case Euler::YXZ: set(p1 + p2, q1 - q2, r1 - r2, w1 + w2); break;
    case Euler::ZYX: set(p1 - p2, q1 + q2, r1 - r2, w1 + w2); break;
    default: break;  // unknown order: unchanged
    }
    return *this;
}

// i counts floats, not quaternions, and a[i + 3] must exist; a null array leaves this unchanged.
Quaternion& Quaternion::setWithArray(const float* a, int i) {
    if (a == nullptr) return *this;
    return set(a[i], a[i + 1], a[i + 2], a[i + 3]);
}

void Quaternion::toArray(float* a, int i) const {
    if (a == nullptr) return;
    a[i] = x;
    a[i + 1] = y;
    a[i + 2] = z;
    a[i + 3] = w;
}

// q and -q describe the same rotation but compare as different.
bool Quaternion::operator==(const Quaternion& q) const {
    return x == q.x && y == q.y && z == q.z && w == q.w;
}

Quaternion& Quaternion::normalize() {
    const float len = length();
    // Dividing by a zero length would fill the fields with NaN.
    if (len == 0) {
        *this = Quaternion();
        return *this;
    }
    x /= len;
    y /= len;
    z /= len;
    w /= len;
    return *this;
}

Quaternion& Quaternion::conjugate() {
    x = -x;
    y = -y;
    z = -z;
    return *this;
}

// For a unit quaternion the conjugate is already the inverse; normalising also brings other
// non-zero lengths to 1.
Quaternion& Quaternion::setInverse() {
    return conjugate().normalize();
}

float Quaternion::getRotationAngle() const {
    // A unit quaternion read back from floats can carry |w| a hair above 1,
    // where acos has no answer; the angle there is 0 (or a full turn).
    const float c = w < -1.f ? -1.f : (w > 1.f ? 1.f : w);
    return 2 * std::acos(c) * kRadToDeg;
}

// d is the squared sine of the half angle. Near zero there is hardly any rotation and no reliable
// axis, so z is returned; this also catches |w| slightly above 1, where the root would be NaN.
Vec3 Quaternion::getRotationAxis() const {
    const float d = 1 - w * w;
    if (d < 1e-6f) return Vec3(0, 0, 1);
    const float s = std::sqrt(d);
    return Vec3(x / s, y / s, z / s);
}

float Quaternion::length() const {
    return std::sqrt(lengthSq());
}

Quaternion& Quaternion::multiply(const Quaternion& q) {
    return multiplyQuaternions(*this, q);
}

Quaternion& Quaternion::multiplyQuaternions(const Quaternion& a, const Quaternion& b) {
    // Both may alias this: read everything first.
    const float ax = a.x, ay = a.y, az = a.z, aw = a.w;
    const float bx = b.x, by = b.y, bz = b.z, bw = b.w;
    x = aw * bx + ax * bw + ay * bz - az * by;
    y = aw * by + ay * bw + az * bx - ax * bz;
    z = aw * bz + az * bw + ax * by - ay * bx;
    w = aw * bw - ax * bx - ay * by - az * bz;
    return *this;
}

Quaternion& Quaternion::premultiply(const Quaternion& q) {
    return multiplyQuaternions(q, *this);
}

// Rotates v without building a matrix; q must be of unit length. For a quarter turn about z and v
// = (1, 0, 0), uv * q.w is (0, 0.5, 0) and uuv is (-0.5, 0, 0), so the sum is (0, 1, 0).
Vec3 Quaternion::quaternionMulVec3(const Quaternion& q, const Vec3& v) {
    const Vec3 u(q.x, q.y, q.z);
    const Vec3 uv = u.cross(v);
    const Vec3 uuv = u.cross(uv);
    return v + (uv * q.w + uuv) * 2.f;
}

Quaternion& Quaternion::slerp(const Quaternion& target, float t) {
    if (t == 1) {
        *this = target;
        return *this;
    }
    if (t == 0) return *this;

    // Works on a copy, as the sign may be flipped below and target is const.
    Quaternion q = target;
    float c = dot(q);
    if (c < 0) {
        // The shorter way round.
        q.set(-q.x, -q.y, -q.z, -q.w);
        c = -c;
    }
    // The ends coincide, and a c above 1 from rounding would make the root below NaN.
    if (c >= 1) return *this;

    const float s = std::sqrt(1 - c * c);
    // c is not negative here, so a tiny s means nearly equal ends; averaging them avoids dividing
    // by s.
    if (std::fabs(s) < 0.001f) {
        set((x + q.x) / 2, (y + q.y) / 2, (z + q.z) / 2, (w + q.w) / 2);
        return *this;
    }
    // theta is the angle between the two as 4D vectors. If they are perpendicular, theta is pi/2
    // and s is 1, so t = 0.5 weights both by about 0.7071.
    const float theta = std::atan2(s, c);
    const float ka = std::sin((1 - t) * theta) / s;
    const float kb = std::sin(t * theta) / s;
    set(x * ka + q.x * kb, y * ka + q.y * kb, z * ka + q.z * kb, w * ka + q.w * kb);
    return *this;
}

Quaternion Quaternion::lerp(const Quaternion& a, const Quaternion& b, float t) {
    if (a == b) return a;
    Quaternion r = a;
    r.slerp(b, t);
    return r;
}

} // namespace Core
} // namespace ZKVideoEngine
