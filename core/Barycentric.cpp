/*
 * Finds the weights that express a point through a triangle's corners, and uses them to blend
 * values attached to those corners. The constructors taking corners all end in one shared solver,
 * with colours first turned into 4D points. Interpolation must be given its values in the same
 * corner order as the constructor.
 */
#include "core/Barycentric.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

// One body for every corner type; only the dimension of the dot product
// differs. A degenerate triangle divides by zero and is left to IEEE.
template <class V>
void weights(const V& a, const V& b, const V& c, const V& p, float& u, float& v, float& w) {
    // Solves p - c = u * e1 + v * e0 by dotting both sides with each edge, which works in any
    // dimension. For a = (1, 0), b = (0, 1), c = (0, 0) and p = (0.25, 0.5) the weights are 0.25,
    // 0.5 and 0.25.
    V e0 = b - c;
    V e1 = a - c;
    V e2 = p - c;
    float d00 = e0.dot(e0), d01 = e0.dot(e1), d11 = e1.dot(e1);
    float d02 = e0.dot(e2), d12 = e1.dot(e2);
    float den = d00 * d11 - d01 * d01;
    u = (d00 * d12 - d01 * d02) / den;
    v = (d11 * d02 - d01 * d12) / den;
    w = 1 - u - v;
}

Vec4 asPoint(const Color& c) {
    return Vec4(c.r(), c.g(), c.b(), c.a());
}

} // namespace

Barycentric::Barycentric(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& p) {
    weights(a, b, c, p, u, v, w);
}

Barycentric::Barycentric(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& p) {
    weights(a, b, c, p, u, v, w);
}

Barycentric::Barycentric(const Vec4& a, const Vec4& b, const Vec4& c, const Vec4& p) {
    weights(a, b, c, p, u, v, w);
}

Barycentric::Barycentric(const Color& a, const Color& b, const Color& c, const Color& p)
    : Barycentric(asPoint(a), asPoint(b), asPoint(c), asPoint(p)) {}

bool Barycentric::isInside() const {
    // Points on an edge count as inside. When the denominator was zero the weights are NaN or
    // infinite and fail these tests, so the answer is false.
    return u >= 0 && u <= 1 && v >= 0 && v <= 1 && w >= 0;
}

Vec2 Barycentric::interpolate(const Vec2& a, const Vec2& b, const Vec2& c) const {
    return a * u + b * v + c * w;
}

Vec3 Barycentric::interpolate(const Vec3& a, const Vec3& b, const Vec3& c) const {
    return a * u + b * v + c * w;
}

Vec4 Barycentric::interpolate(const Vec4& a, const Vec4& b, const Vec4& c) const {
    return a * u + b * v + c * w;
}

Color Barycentric::interpolate(const Color& a, const Color& b, const Color& c) const {
    return a * u + b * v + c * w;
}

} // namespace Core
} // namespace ZKVideoEngine
