#pragma once

#include "core/Vec2.h"

namespace ZKVideoEngine {
namespace Core {

class Mat4;
class Quaternion;

// Three floats: 3D layer positions, scales and rotations (radians).
class Vec3 {
public:
    float x;
    float y;
    float z;

    Vec3() : x(0), y(0), z(0) {}
    explicit Vec3(float s) : x(s), y(s), z(s) {}
    Vec3(float xValue, float yValue, float zValue) : x(xValue), y(yValue), z(zValue) {}
    Vec3(const Vec2& xy, float zValue) : x(xy.x), y(xy.y), z(zValue) {}
    Vec3(const Vec3& other) = default;
    Vec3& operator=(const Vec3& other) = default;

    Vec3& set(float xValue, float yValue, float zValue) { x = xValue; y = yValue; z = zValue; return *this; }
    Vec3& set(const Vec2& xy, float zValue) { x = xy.x; y = xy.y; z = zValue; return *this; }
    // 0 sets x, 1 sets y, any other index sets z.
    Vec3& set(int i, float f);
    Vec3& setZero() { x = 0; y = 0; z = 0; return *this; }

    Vec3& add(const Vec3& v) { x += v.x; y += v.y; z += v.z; return *this; }
    Vec3& sub(const Vec3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    Vec3& mult(const Vec3& v) { x *= v.x; y *= v.y; z *= v.z; return *this; }
    Vec3& divide(const Vec3& v) { x /= v.x; y /= v.y; z /= v.z; return *this; }
    Vec3& add(float s) { x += s; y += s; z += s; return *this; }
    Vec3& sub(float s) { x -= s; y -= s; z -= s; return *this; }
    Vec3& mult(float s) { x *= s; y *= s; z *= s; return *this; }
    Vec3& divide(float s) { x /= s; y /= s; z /= s; return *this; }

    Vec3 operator+(const Vec3& v) const { return Vec3(x + v.x, y + v.y, z + v.z); }
    Vec3 operator-(const Vec3& v) const { return Vec3(x - v.x, y - v.y, z - v.z); }
    Vec3 operator*(const Vec3& v) const { return Vec3(x * v.x, y * v.y, z * v.z); }
    Vec3 operator/(const Vec3& v) const { return Vec3(x / v.x, y / v.y, z / v.z); }
    Vec3 operator+(float s) const { return Vec3(x + s, y + s, z + s); }
    Vec3 operator-(float s) const { return Vec3(x - s, y - s, z - s); }
    Vec3 operator*(float s) const { return Vec3(x * s, y * s, z * s); }
    Vec3 operator/(float s) const { return Vec3(x / s, y / s, z / s); }
    Vec3& operator+=(const Vec3& v) { return add(v); }
    Vec3& operator-=(const Vec3& v) { return sub(v); }
    Vec3& operator*=(const Vec3& v) { return mult(v); }
    Vec3& operator/=(const Vec3& v) { return divide(v); }
    Vec3& operator+=(float s) { return add(s); }
    Vec3& operator-=(float s) { return sub(s); }
    Vec3& operator*=(float s) { return mult(s); }
    Vec3& operator/=(float s) { return divide(s); }

    Vec3 negate() const { return Vec3(-x, -y, -z); }
    Vec3& setNegate() { x = -x; y = -y; z = -z; return *this; }
    bool isZero() const { return x == 0 && y == 0 && z == 0; }

    // Each component within 1e-6, bounds included.
    bool operator==(const Vec3& v) const;
    bool operator!=(const Vec3& v) const { return !(*this == v); }
    bool equal(const Vec3& v, float tol) const;

    // Index of the largest magnitude; a tie goes to the later index.
    int largestAbsComponent() const;

    float dot(const Vec3& v) const { return x * v.x + y * v.y + z * v.z; }
    Vec3 cross(const Vec3& v) const;
    // Radians; the cosine is not clamped.
    float angleBetween(const Vec3& v) const;

    float length() const;
    float lengthSquare() const { return x * x + y * y + z * z; }
    float distance(const Vec3& v) const;
    float distanceSquare(const Vec3& v) const;

    // A zero vector becomes (len, 0, 0) / (1, 0, 0).
    Vec3& setLength(float len);
    Vec3& normalize();

    Vec3& setInvert();
    Vec3 invert() const;
    // Becomes a unit vector perpendicular to v, the helper axis chosen from
    // this vector's previous largest component.
    Vec3& ortho(const Vec3& v);
    Vec3 rotationalDifference(const Vec3& v) const { return *this - v; }

    static Vec3 lerp(const Vec3& a, const Vec3& b, float t);

    Vec3& getMin(const Vec3& v);
    Vec3& getMax(const Vec3& v);
    Vec3& clamp(const Vec3& lo, const Vec3& hi);
    Vec3 floor() const;

    // (x, y, z, 1) through m, the fourth coordinate dropped.
    Vec3& applyMatrix4(const Mat4& m);
    // As applyMatrix4, then divided by the fourth coordinate.
    Vec3& applyProjection(const Mat4& m);
    Vec3& applyQuaternion(const Quaternion& q);
    // The upper 3x3 of m, then normalised.
    Vec3& transformDirection(const Mat4& m);
    Vec3& setFromMatrixPosition(const Mat4& m);
    Vec3& setFromMatrixColumn(const Mat4& m, int i);

    // Three consecutive floats from index i; the array must hold them.
    Vec3& fromArray(const float* a, int i);
    void toArray(float* a, int i) const;

    Vec2 getVec2() const { return Vec2(x, y); }
};

} // namespace Core
} // namespace ZKVideoEngine
