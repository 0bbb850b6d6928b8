/*
 * Pairs of ints with two families of arithmetic. The named methods change the object and return it
 * for chaining, while the binary operators leave both operands alone and return a new value. Most
 * compound operators forward to the named methods, and operator/ runs divide on a copy, so the
 * rule for zero divisors is kept in divide alone. Sums, differences and products are plain int
 * arithmetic, so results must fit an int.
 */
#pragma once

#include "core/Vec2.h"

namespace ZKVideoEngine {
namespace Core {

// Two ints: pixel sizes of textures and frame buffers. Division by a zero
// component gives 0 and a remainder by zero the dividend, never a trap.
class Vec2i {
public:
    int x;
    int y;

    Vec2i() : x(0), y(0) {}
    Vec2i(int xValue, int yValue) : x(xValue), y(yValue) {}
    Vec2i(const Vec2i& other) = default;
    Vec2i& operator=(const Vec2i& other) = default;

    Vec2i& set(int xValue, int yValue) { x = xValue; y = yValue; return *this; }
    Vec2i& set(const Vec2i& v) { x = v.x; y = v.y; return *this; }
    Vec2i& setZero() { x = 0; y = 0; return *this; }

    // Leaves the vector unchanged for a null array.
    Vec2i& fromArray(const int* a, int i);

    // Exact comparison, unlike Vec3 and Vec4, whose == allows a small tolerance.
    bool operator==(const Vec2i& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vec2i& v) const { return !(*this == v); }
    bool equal(const Vec2i& v) const { return *this == v; }

    Vec2i& add(const Vec2i& v) { x += v.x; y += v.y; return *this; }
    Vec2i& sub(const Vec2i& v) { x -= v.x; y -= v.y; return *this; }
    Vec2i& mult(const Vec2i& v) { x *= v.x; y *= v.y; return *this; }
    Vec2i& divide(const Vec2i& v);
    Vec2i& add(int s) { x += s; y += s; return *this; }
    Vec2i& sub(int s) { x -= s; y -= s; return *this; }
    Vec2i& mult(int s) { x *= s; y *= s; return *this; }
    Vec2i& divide(int s);

    Vec2i operator+(const Vec2i& v) const { return Vec2i(x + v.x, y + v.y); }
    Vec2i operator-(const Vec2i& v) const { return Vec2i(x - v.x, y - v.y); }
    Vec2i operator*(const Vec2i& v) const { return Vec2i(x * v.x, y * v.y); }
    Vec2i operator/(const Vec2i& v) const { Vec2i r(*this); return r.divide(v); }
    Vec2i operator+(int s) const { return Vec2i(x + s, y + s); }
    Vec2i operator-(int s) const { return Vec2i(x - s, y - s); }
    // Scaling goes through float and truncates toward zero.
    Vec2i operator*(float f) const;
    Vec2i operator/(int s) const { Vec2i r(*this); return r.divide(s); }
    Vec2i& operator+=(const Vec2i& v) { return add(v); }
    Vec2i& operator-=(const Vec2i& v) { return sub(v); }
    Vec2i& operator*=(const Vec2i& v) { return mult(v); }
    Vec2i& operator/=(const Vec2i& v) { return divide(v); }
    Vec2i& operator+=(int s) { return add(s); }
    Vec2i& operator-=(int s) { return sub(s); }
    // Takes only a float: v *= 3 converts the 3 to float first, while mult(3) stays in integers.
    Vec2i& operator*=(float f);
    Vec2i& operator/=(int s) { return divide(s); }

    Vec2i modulo(const Vec2i& v) const;
    Vec2i operator%(const Vec2i& v) const { return modulo(v); }

    // Both components must be 0, so a size of 0 by 1080 does not count as zero.
    bool isZero() const { return x == 0 && y == 0; }
    float length() const;
    // The sum has to fit an int: (32767, 32767) gives 2147352578, which does, and (32768, 32768)
    // would already need 2^31.
    int lengthSquare() const { return x * x + y * y; }
    float distance(const Vec2i& v) const;

    // A float holds integers exactly up to 2^24 (16777216); larger components may be rounded.
    Vec2 toVec2() const { return Vec2(static_cast<float>(x), static_cast<float>(y)); }
};

} // namespace Core
} // namespace ZKVideoEngine
