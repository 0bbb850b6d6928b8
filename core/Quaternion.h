#pragma once

#include "core/Vec3.h"

namespace ZKVideoEngine {
namespace Core {

class Euler;
class Mat4;
class Vec3;

// A rotation as (x, y, z, w); angles are radians except getRotationAngle,
// which answers degrees. Nothing here renormalises on its own: products,
// slerp and the constructors keep whatever length they produce.
class Quaternion {
public:
    float x;
    float y;
    float z;
    float w;

    Quaternion() : x(0), y(0), z(0), w(1) {}
    Quaternion(float xValue, float yValue, float zValue) : x(xValue), y(yValue), z(zValue), w(1) {}
    Quaternion(float xValue, float yValue, float zValue, float wValue)
        : x(xValue), y(yValue), z(zValue), w(wValue) {}
    // (axis·sin(angle/2), cos(angle/2)); the axis is taken as it is.
    Quaternion(const Vec3& axis, float angle);
    // The rotation turning the unit vector from into the unit vector to.
    Quaternion(const Vec3& from, const Vec3& to);
    Quaternion(const Quaternion& other) = default;
    Quaternion& operator=(const Quaternion& other) = default;

    // Normalises the axis first (a zero axis becomes the x axis).
    Quaternion& set(const Vec3& axis, float angle);
    Quaternion& set(float xValue, float yValue, float zValue);  // w unchanged
    Quaternion& set(float xValue, float yValue, float zValue, float wValue);
    Quaternion& setWithDirection(const Vec3& from, const Vec3& to);
    // From the pure rotation in the upper 3×3 of m.
    Quaternion& setWithMat4(const Mat4& m);
    Quaternion& setWithEuler(const Euler& e);
    // Four consecutive floats x, y, z, w from or to a[i].
    Quaternion& setWithArray(const float* a, int i);
    void toArray(float* a, int i) const;

    // Exact comparison, no tolerance.
    bool operator==(const Quaternion& q) const;
    bool operator!=(const Quaternion& q) const { return !(*this == q); }

    Quaternion& normalize();  // a zero quaternion becomes the identity
    Quaternion& conjugate();
    Quaternion& setInverse();

    float getRotationAngle() const;  // degrees
    Vec3 getRotationAxis() const;

    float dot(const Quaternion& q) const { return x * q.x + y * q.y + z * q.z + w * q.w; }
    float lengthSq() const { return dot(*this); }
    float length() const;

    // Applying a × b to a vector applies b first.
    Quaternion& multiply(const Quaternion& q);                                   // this = this × q
    Quaternion& multiplyQuaternions(const Quaternion& a, const Quaternion& b);  // this = a × b
    Quaternion& premultiply(const Quaternion& q);                                // this = q × this

    static Vec3 quaternionMulVec3(const Quaternion& q, const Vec3& v);

    // Spherical interpolation from this toward q, in place, not normalised.
    Quaternion& slerp(const Quaternion& q, float t);
    // Spherical as well, despite the name; a when a == b exactly.
    static Quaternion lerp(const Quaternion& a, const Quaternion& b, float t);
};

} // namespace Core
} // namespace ZKVideoEngine
