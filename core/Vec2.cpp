#include "core/Vec2.h"

#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

const float kEpsilon = 1e-6f;

int sign(float f) {
    return f > 0 ? 1 : (f < 0 ? -1 : 0);
}

} // namespace

Vec2& Vec2::fromArray(const float* a, int i) {
    if (a == nullptr) return *this;
    x = a[i];
    y = a[i + 1];
    return *this;
}

bool Vec2::operator==(const Vec2& v) const {
    return equal(v, kEpsilon);
}

bool Vec2::equal(const Vec2& v, float tol) const {
    return std::fabs(x - v.x) <= tol && std::fabs(y - v.y) <= tol;
}

bool Vec2::equalWithTolerance(float x1, float y1, float x2, float y2, float tol) {
    float dx = x1 - x2;
    float dy = y1 - y2;
    return dx * dx + dy * dy < tol * tol;
}

bool Vec2::equalWithTolerance(const Vec2& a, const Vec2& b, float tol) {
    return equalWithTolerance(a.x, a.y, b.x, b.y, tol);
}

bool Vec2::isCollinear(const Vec2& v) const {
    float f = x * v.y - y * v.x;
    return std::fabs(f) <= kEpsilon * std::sqrt((x * x + y * y) * (v.x * v.x + v.y * v.y));
}

bool Vec2::isOrthogonal(const Vec2& v) const {
    // Relative to the lengths, like isCollinear, so the test does not depend
    // on the scale of the vectors.
    float f = x * v.x + y * v.y;
    return std::fabs(f) <= kEpsilon * std::sqrt((x * x + y * y) * (v.x * v.x + v.y * v.y));
}

bool Vec2::negligible() const {
    return negligible(x) && negligible(y);
}

bool Vec2::negligible(float f) {
    return f > -kEpsilon && f < kEpsilon;
}

bool Vec2::isDuplicate(const Vec2& a, const Vec2& b) {
    return std::fabs(a.x - b.x) < 0.25f && std::fabs(a.y - b.y) < 0.25f;
}

Vec2 Vec2::modulo(const Vec2& v) const {
    return Vec2(std::fmod(x, v.x), std::fmod(y, v.y));
}

float Vec2::length() const {
    return std::sqrt(lengthSquare());
}

float Vec2::distance(const Vec2& v) const {
    return std::sqrt(distanceSquared(*this, v));
}

float Vec2::distanceSquared(const Vec2& a, const Vec2& b) {
    float dx = a.x - b.x;
    float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

Vec2& Vec2::setLength(float len) {
    float l = length();
    if (l == 0) return set(len, 0);
    return mult(len / l);
}

Vec2& Vec2::normalize() {
    float l = length();
    if (l == 0) return set(1, 0);
    return divide(l);
}

void Vec2::normalize(float* px, float* py) {
    float l = std::sqrt(*px * *px + *py * *py);
    if (l > kEpsilon) {
        *px /= l;
        *py /= l;
    }
}

Vec2& Vec2::prepen() {
    float oldX = x;
    x = -y;
    y = oldX;
    return *this;
}

Vec2 Vec2::project(const Vec2& onto) const {
    float l2 = onto.lengthSquare();
    if (l2 == 0) return Vec2();
    return onto * (dot(onto) / l2);
}

float Vec2::distanceToLine(const Vec2& a, const Vec2& b) const {
    Vec2 ab = b - a;
    float t = (*this - a).dot(ab) / ab.lengthSquare();
    return distance(a + ab * t);
}

float Vec2::lineProjectionLength(const Vec2& a, const Vec2& b) const {
    Vec2 ab = b - a;
    float t = (*this - a).dot(ab) / ab.lengthSquare();
    return std::fabs(t) * ab.length();
}

float Vec2::getAngle() const {
    // atan2 of a signed zero pair can give ±180; the zero vector has no
    // direction and reads as 0.
    if (isZero()) return 0;
    return std::atan2(y, x) * kRadToDeg;
}

Vec2& Vec2::setAngle(float degrees) {
    float l = length();
    float s, c;
    sincosf(degrees * kDegToRad, &s, &c);
    return set(l * c, l * s);
}

float Vec2::angleBetween(const Vec2& v) const {
    return std::atan2(x * v.y - y * v.x, x * v.x + y * v.y) * kRadToDeg;
}

int Vec2::getQuadrant() const {
    if (x >= 0) return y >= 0 ? 1 : 4;
    return y >= 0 ? 2 : 3;
}

Vec2& Vec2::rotate(float degrees) {
    // An exact zero keeps the vector bit-identical instead of picking up
    // rounding from cos(0)·x − sin(0)·y.
    if (degrees == 0) return *this;
    float s, c;
    sincosf(degrees * kDegToRad, &s, &c);
    return set(x * c - y * s, x * s + y * c);
}

Vec2 Vec2::rotateRound(float degrees, const Vec2& center) const {
    Vec2 r(*this);
    return r.rotateAround(degrees, center);
}

Vec2& Vec2::rotateAround(float degrees, const Vec2& center) {
    if (degrees == 0) return *this;
    sub(center);
    rotate(degrees);
    return add(center);
}

Vec2 Vec2::lerp(const Vec2& a, const Vec2& b, float t) {
    return a * (1 - t) + b * t;
}

Vec2& Vec2::getMin(const Vec2& v) {
    if (v.x < x) x = v.x;
    if (v.y < y) y = v.y;
    return *this;
}

Vec2& Vec2::getMax(const Vec2& v) {
    if (v.x > x) x = v.x;
    if (v.y > y) y = v.y;
    return *this;
}

Vec2& Vec2::clamp(const Vec2& lo, const Vec2& hi) {
    if (x < lo.x) x = lo.x;
    else if (x > hi.x) x = hi.x;
    if (y < lo.y) y = lo.y;
    else if (y > hi.y) y = hi.y;
    return *this;
}

Vec2& Vec2::followSigns(const Vec2& v) {
    if ((x > 0) != (v.x > 0)) x = -x;
    if ((y > 0) != (v.y > 0)) y = -y;
    return *this;
}

Vec2 Vec2::centerToTopLefetPoint(const Vec2& p, const Vec2& size) {
    return Vec2(p.x + size.x / 2, size.y / 2 - p.y);
}

Vec2 Vec2::topLeftToCenterPoint(const Vec2& p, const Vec2& size) {
    return Vec2(p.x - size.x / 2, size.y / 2 - p.y);
}

float Vec2::signedArea(const Vec2& a, const Vec2& b, const Vec2& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool Vec2::intersecting(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Vec2& p4) {
    Vec2 d = p2 - p1;
    bool s3 = d.cross(p3 - p1) > 0;
    bool s4 = d.cross(p4 - p1) > 0;
    return s3 != s4;
}

bool Vec2::oppositeQuadrant(const Vec2& a, const Vec2& b) {
    int ax = sign(a.x), ay = sign(a.y), bx = sign(b.x), by = sign(b.y);
    bool xDiffers = ax != bx;
    bool yDiffers = ay != by;
    if (xDiffers && yDiffers) return true;
    if (xDiffers) return ay == 0 && by == 0;
    if (yDiffers) return ax == 0 && bx == 0;
    return false;
}

bool Vec2::anchorOutwardD(const Vec2& v, const Vec2& p, const Vec2& q) {
    return v.dot(p - q) > 0;
}

bool Vec2::anchorOutward(Vec2& v, const Vec2& p, const Vec2& q, bool flag) {
    if (anchorOutwardD(v, p, q) != flag) return false;
    v = v.negate();
    return true;
}

void Vec2::anchorInward(Vec2& v, const Vec2& p, const Vec2& q) {
    if (anchorOutwardD(v, p, q)) v = v.negate();
}

int Vec2::intersect(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Vec2& p4,
                    Vec2& out, double* ua, double* ub) {
    double d = double(p4.y - p3.y) * (p2.x - p1.x) - double(p4.x - p3.x) * (p2.y - p1.y);
    double na = double(p4.x - p3.x) * (p1.y - p3.y) - double(p4.y - p3.y) * (p1.x - p3.x);
    double nb = double(p2.x - p1.x) * (p1.y - p3.y) - double(p2.y - p1.y) * (p1.x - p3.x);
    const double eps = 1e-6;
    bool dSmall = d > -eps && d < eps;

    if (dSmall && na > -eps && na < eps && nb > -eps && nb < eps) {
        out = (p1 + p2) / 2;
        return 2;
    }
    if (dSmall) {
        out.setZero();
        return 0;
    }

    double a = na / d;
    double b = nb / d;
    if (ua != nullptr) *ua = a;
    if (ub != nullptr) *ub = b;
    out = p1 + (p2 - p1) * static_cast<float>(a);

    bool aOut = a < 0 || a > 1;
    bool bOut = b < 0 || b > 1;
    if (aOut && bOut) return 5;
    if (aOut) return 3;
    if (bOut) return 4;
    return 1;
}

} // namespace Core
} // namespace ZKVideoEngine
