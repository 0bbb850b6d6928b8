#pragma once

#include "core/MathUtil.h"

namespace ZKVideoEngine {
namespace Core {

// Two floats: composition-space points, sizes and anchor points. 2D angles
// are in degrees. Methods that change the vector return it; const ones and
// the two-operand operators return new values.
class Vec2 {
public:
    float x;
    float y;

    Vec2() : x(0), y(0) {}
    Vec2(float xValue, float yValue) : x(xValue), y(yValue) {}
    Vec2(const Vec2& other) = default;
    Vec2& operator=(const Vec2& other) = default;

    Vec2& set(float xValue, float yValue) { x = xValue; y = yValue; return *this; }
    Vec2& set(const Vec2& v) { x = v.x; y = v.y; return *this; }
    Vec2& setZero() { x = 0; y = 0; return *this; }

    float getX() const { return x; }
    void setX(float value) { x = value; }
    float getY() const { return y; }
    void setY(float value) { y = value; }

    // Leaves the vector unchanged for a null array.
    Vec2& fromArray(const float* a, int i);

    Vec2& add(const Vec2& v) { x += v.x; y += v.y; return *this; }
    Vec2& sub(const Vec2& v) { x -= v.x; y -= v.y; return *this; }
    Vec2& mult(const Vec2& v) { x *= v.x; y *= v.y; return *this; }
    Vec2& divide(const Vec2& v) { x /= v.x; y /= v.y; return *this; }
    Vec2& add(float s) { x += s; y += s; return *this; }
    Vec2& sub(float s) { x -= s; y -= s; return *this; }
    Vec2& mult(float s) { x *= s; y *= s; return *this; }
    Vec2& divide(float s) { x /= s; y /= s; return *this; }

    Vec2 operator+(const Vec2& v) const { return Vec2(x + v.x, y + v.y); }
    Vec2 operator-(const Vec2& v) const { return Vec2(x - v.x, y - v.y); }
    Vec2 operator*(const Vec2& v) const { return Vec2(x * v.x, y * v.y); }
    Vec2 operator/(const Vec2& v) const { return Vec2(x / v.x, y / v.y); }
    Vec2 operator+(float s) const { return Vec2(x + s, y + s); }
    Vec2 operator-(float s) const { return Vec2(x - s, y - s); }
    Vec2 operator*(float s) const { return Vec2(x * s, y * s); }
    Vec2 operator/(float s) const { return Vec2(x / s, y / s); }
    Vec2& operator+=(const Vec2& v) { return add(v); }
    Vec2& operator-=(const Vec2& v) { return sub(v); }
    Vec2& operator*=(const Vec2& v) { return mult(v); }
    Vec2& operator/=(const Vec2& v) { return divide(v); }
    Vec2& operator+=(float s) { return add(s); }
    Vec2& operator-=(float s) { return sub(s); }
    Vec2& operator*=(float s) { return mult(s); }
    Vec2& operator/=(float s) { return divide(s); }

    Vec2 negate() const { return Vec2(-x, -y); }
    bool isZero() const { return x == 0 && y == 0; }

    // Each coordinate within 1e-6, bounds included.
    bool operator==(const Vec2& v) const;
    bool operator!=(const Vec2& v) const { return !(*this == v); }
    bool equal(const Vec2& v, float tol) const;
    // Squared distance strictly below tol².
    static bool equalWithTolerance(float x1, float y1, float x2, float y2, float tol);
    static bool equalWithTolerance(const Vec2& a, const Vec2& b, float tol);

    bool isCollinear(const Vec2& v) const;
    bool isOrthogonal(const Vec2& v) const;
    bool negligible() const;
    bool nonNegligible() const { return !negligible(); }
    static bool negligible(float f);
    static bool isDuplicate(const Vec2& a, const Vec2& b);

    Vec2 modulo(const Vec2& v) const;
    Vec2 operator%(const Vec2& v) const { return modulo(v); }

    float dot(const Vec2& v) const { return x * v.x + y * v.y; }
    Vec2 dotProduction(const Vec2& v) const { return Vec2(x * v.x, y * v.y); }
    float cross(const Vec2& v) const { return x * v.y - y * v.x; }
    static float cross(float a, float b, float c, float d) { return a * d - b * c; }

    float length() const;
    float lengthSquare() const { return x * x + y * y; }
    float distance(const Vec2& v) const;
    static float distanceSquared(const Vec2& a, const Vec2& b);

    Vec2& setLength(float len);
    Vec2& normalize();
    static void normalize(float* px, float* py);

    Vec2 normal() const { return Vec2(-y, x); }
    Vec2 perpindicularLeft() const { return Vec2(-y, x); }
    Vec2 perpindicularRight() const { return Vec2(y, -x); }
    Vec2& prepen();

    Vec2 project(const Vec2& onto) const;
    float distanceToLine(const Vec2& a, const Vec2& b) const;
    float lineProjectionLength(const Vec2& a, const Vec2& b) const;

    float slope() const { return y / x; }
    float getAngle() const;
    Vec2& setAngle(float degrees);
    float angleBetween(const Vec2& v) const;
    int getQuadrant() const;

    Vec2& rotate(float degrees);
    Vec2 rotateRound(float degrees, const Vec2& center) const;
    Vec2& rotateAround(float degrees, const Vec2& center);

    static Vec2 lerp(const Vec2& a, const Vec2& b, float t);

    Vec2& getMin(const Vec2& v);
    Vec2& getMax(const Vec2& v);
    Vec2& clamp(const Vec2& lo, const Vec2& hi);
    Vec2& followSigns(const Vec2& v);

    // Geometry helpers.
    static Vec2 centerToTopLefetPoint(const Vec2& p, const Vec2& size);
    static Vec2 topLeftToCenterPoint(const Vec2& p, const Vec2& size);
    static float signedArea(const Vec2& a, const Vec2& b, const Vec2& c);
    static bool intersecting(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Vec2& p4);
    static bool oppositeQuadrant(const Vec2& a, const Vec2& b);
    static bool anchorOutwardD(const Vec2& v, const Vec2& p, const Vec2& q);
    static bool anchorOutward(Vec2& v, const Vec2& p, const Vec2& q, bool flag);
    static void anchorInward(Vec2& v, const Vec2& p, const Vec2& q);
    // Result codes: 0 parallel, 1 on both segments, 2 coincident lines,
    // 3 off the first segment, 4 off the second, 5 off both.
    static int intersect(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Vec2& p4,
                         Vec2& out, double* ua = nullptr, double* ub = nullptr);
};

} // namespace Core
} // namespace ZKVideoEngine
