/*
 * A four-float value type whose short operations are inline. Named arithmetic changes the object
 * and returns it, the compound operators forward to it, and the binary operators build a new
 * vector. The comparisons, length and distance all rest on lengthSquare, which is the dot product
 * of the vector with itself. lerp is the one operation that reads the four floats as a rotation;
 * the others treat them as independent components.
 */
#pragma once

#include "core/Vec3.h"

namespace ZKVideoEngine {
namespace Core {

// Four floats: four-component parameters, rectangle storage and, through
// lerp, normalised spherical interpolation of rotations.
class Vec4 {
public:
    float x;
    float y;
    float z;
    float w;

    Vec4() : x(0), y(0), z(0), w(0) {}
    Vec4(float xValue, float yValue, float zValue, float wValue)
        : x(xValue), y(yValue), z(zValue), w(wValue) {}
    Vec4(const Vec3& v, float wValue) : x(v.x), y(v.y), z(v.z), w(wValue) {}
    Vec4(const Vec4& other) = default;
    Vec4& operator=(const Vec4& other) = default;

    // The arguments are copies, so a call such as v.set(v.y, v.x, v.z, v.w) swaps components
    // correctly.
    Vec4& set(float xValue, float yValue, float zValue, float wValue) {
        x = xValue; y = yValue; z = zValue; w = wValue;
        return *this;
    }
    Vec4& setZero() { x = 0; y = 0; z = 0; w = 0; return *this; }
    // Drops w without dividing by it; a projected point needs that division done first.
    Vec3 getVec3() const { return Vec3(x, y, z); }

    Vec4& add(const Vec4& v) { x += v.x; y += v.y; z += v.z; w += v.w; return *this; }
    Vec4& sub(const Vec4& v) { x -= v.x; y -= v.y; z -= v.z; w -= v.w; return *this; }
    Vec4& mult(const Vec4& v) { x *= v.x; y *= v.y; z *= v.z; w *= v.w; return *this; }
    // Divisors are not checked: with IEEE floats a zero component gives an infinity, or NaN for 0
    // / 0.
    Vec4& divide(const Vec4& v) { x /= v.x; y /= v.y; z /= v.z; w /= v.w; return *this; }
    Vec4& add(float s) { x += s; y += s; z += s; w += s; return *this; }
    Vec4& sub(float s) { x -= s; y -= s; z -= s; w -= s; return *this; }
    Vec4& mult(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }
    // s is a copy, so dividing by one of the vector's own components works: (2, 4, 6, 8) divided
    // by its x gives (1, 2, 3, 4).
    Vec4& divide(float s) { x /= s; y /= s; z /= s; w /= s; return *this; }

    Vec4 operator+(const Vec4& v) const { return Vec4(x + v.x, y + v.y, z + v.z, w + v.w); }
    Vec4 operator-(const Vec4& v) const { return Vec4(x - v.x, y - v.y, z - v.z, w - v.w); }
    Vec4 operator*(const Vec4& v) const { return Vec4(x * v.x, y * v.y, z * v.z, w * v.w); }
    Vec4 operator/(const Vec4& v) const { return Vec4(x / v.x, y / v.y, z / v.z, w / v.w); }
    Vec4 operator+(float s) const { return Vec4(x + s, y + s, z + s, w + s); }
    Vec4 operator-(float s) const { return Vec4(x - s, y - s, z - s, w - s); }
    Vec4 operator*(float s) const { return Vec4(x * s, y * s, z * s, w * s); }
    Vec4 operator/(float s) const { return Vec4(x / s, y / s, z / s, w / s); }
    Vec4& operator+=(const Vec4& v) { return add(v); }
    Vec4& operator-=(const Vec4& v) { return sub(v); }
    Vec4& operator*=(const Vec4& v) { return mult(v); }
    Vec4& operator/=(const Vec4& v) { return divide(v); }
    Vec4& operator+=(float s) { return add(s); }
    Vec4& operator-=(float s) { return sub(s); }
    Vec4& operator*=(float s) { return mult(s); }
    Vec4& operator/=(float s) { return divide(s); }

    // Flips w as well. lerp relies on this to replace a rotation by its equal on the near side.
    Vec4 negate() const { return Vec4(-x, -y, -z, -w); }
    // Exact, unlike ==: (1e-8, 0, 0, 0) equals Vec4() under == but is not zero here.
    bool isZero() const { return x == 0 && y == 0 && z == 0 && w == 0; }

    // Squared distance below 1e-12, i.e. closer than 1e-6.
    bool operator==(const Vec4& v) const;
    bool operator!=(const Vec4& v) const { return !(*this == v); }
    // The test is strict and uses tol squared, so a tol of 0 matches nothing, not even the vector
    // itself.
    bool equal(const Vec4& v, float tol) const;

    Vec4 invert() const;
    float dot(const Vec4& v) const { return x * v.x + y * v.y + z * v.z + w * v.w; }
    // Sum of the magnitudes: (1, -2, 3, -4) gives 10.
    float lengthManhattan() const;
    float length() const;
    float lengthSquare() const { return dot(*this); }
    float distance(const Vec4& v) const;

    // A zero vector becomes (len, 0, 0, 0) / (1, 0, 0, 0).
    Vec4& setLength(float len);
    // Only a length of exactly 0 takes the fallback; any other length is divided out, so (1, 2, 2,
    // 4) is divided by 5.
    Vec4& normalize();

    // Normalised spherical interpolation along the shorter arc.
    static Vec4 lerp(const Vec4& a, const Vec4& b, float t);
};

} // namespace Core
} // namespace ZKVideoEngine
