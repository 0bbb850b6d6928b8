#include "core/Vec4.h"

#include <cmath>

namespace ZKVideoEngine {
namespace Core {

bool Vec4::operator==(const Vec4& v) const {
    return (*this - v).lengthSquare() < 1e-12f;
}

bool Vec4::equal(const Vec4& v, float tol) const {
    return (*this - v).lengthSquare() < tol * tol;
}

Vec4 Vec4::invert() const {
    return Vec4(1 / x, 1 / y, 1 / z, 1 / w);
}

float Vec4::lengthManhattan() const {
    return std::fabs(x) + std::fabs(y) + std::fabs(z) + std::fabs(w);
}

float Vec4::length() const {
    return std::sqrt(lengthSquare());
}

float Vec4::distance(const Vec4& v) const {
    return (*this - v).length();
}

Vec4& Vec4::setLength(float len) {
    float l = length();
    if (l == 0) return set(len, 0, 0, 0);
    return mult(len / l);
}

Vec4& Vec4::normalize() {
    float l = length();
    if (l == 0) return set(1, 0, 0, 0);
    return divide(l);
}

Vec4 Vec4::lerp(const Vec4& a, const Vec4& b, float t) {
    if (t == 0) return a;
    if (t == 1) return b;

    float c = a.dot(b) / (a.length() * b.length());
    // q and -q are the same rotation; go the short way round.
    if (c < 0) return lerp(a, b.negate(), t);

    float w0 = 1 - t;
    float w1 = t;
    // Close to parallel, sin θ vanishes and plain linear weights are better.
    if (1 - c >= 0.01f) {
        float theta = std::acos(c);
        float s = std::sin(theta);
        w0 = std::sin((1 - t) * theta) / s;
        w1 = std::sin(t * theta) / s;
    }
    Vec4 r = a * w0 + b * w1;
    return r.normalize();
}

} // namespace Core
} // namespace ZKVideoEngine
