#pragma once

#include "core/Color.h"
#include "core/Vec2.h"
#include "core/Vec3.h"
#include "core/Vec4.h"

namespace ZKVideoEngine {
namespace Core {

// Weights of a point with respect to the corners a, b, c of a triangle:
// u for a, v for b, w for c. For points off the triangle's plane they are
// the weights of the point's projection onto it.
class Barycentric {
public:
    float u;
    float v;
    float w;

    Barycentric(float uValue, float vValue, float wValue) : u(uValue), v(vValue), w(wValue) {}
    Barycentric(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& p);
    Barycentric(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& p);
    Barycentric(const Vec4& a, const Vec4& b, const Vec4& c, const Vec4& p);
    // A colour counts as the 4D point (r, g, b, a).
    Barycentric(const Color& a, const Color& b, const Color& c, const Color& p);
    Barycentric(const Barycentric& other) = default;
    Barycentric& operator=(const Barycentric& other) = default;

    bool isInside() const;

    Vec2 interpolate(const Vec2& a, const Vec2& b, const Vec2& c) const;
    Vec3 interpolate(const Vec3& a, const Vec3& b, const Vec3& c) const;
    Vec4 interpolate(const Vec4& a, const Vec4& b, const Vec4& c) const;
    Color interpolate(const Color& a, const Color& b, const Color& c) const;
};

} // namespace Core
} // namespace ZKVideoEngine
