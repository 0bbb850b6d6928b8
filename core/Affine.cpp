/*
 * Does the arithmetic of a 2D affine transform: some methods rebuild the matrix, others fold a
 * further step into it, and the rest compose, invert or map points. Builders and appliers work in
 * place and return the object, so calls can be chained. In a chain of appliers, the last call is
 * the first to act on a point. Where an input would be overwritten too early, results are held in
 * locals first.
 */
#include "core/Affine.h"

#include <cmath>

#include "core/MathUtil.h"

namespace ZKVideoEngine {
namespace Core {

Affine::Affine(bool identity)
    : m00(identity ? 1.f : 0.f), m01(0), m02(0), m10(0), m11(identity ? 1.f : 0.f), m12(0) {}

Affine::Affine(float p0, float p1, float p2, float p3, float p4, float p5) {
    set(p0, p1, p2, p3, p4, p5);
}

Affine& Affine::set(float p0, float p1, float p2, float p3, float p4, float p5) {
    m00 = p0;
    m10 = p1;
    m01 = p2;
    m11 = p3;
    m02 = p4;
    m12 = p5;
    return *this;
}

Affine& Affine::set(const Vec2& anchor, const Vec2& position, const Vec2& scale, float deg) {
    const float rad = deg * kDegToRad;
    const float c = std::cos(rad);
    const float s = std::sin(rad);
    m00 = scale.x * c;
    m01 = -scale.y * s;
    m10 = scale.x * s;
    m11 = scale.y * c;
    // The linear part must be complete here, since the translation is what remains after mapping
    // the anchor through it. With anchor (10, 0), position (100, 50), scale 2 and 90 degrees, m10
    // is 2, so the translation is (100, 30) and the anchor lands on (100, 50).
    m02 = position.x - (m00 * anchor.x + m01 * anchor.y);
    m12 = position.y - (m10 * anchor.x + m11 * anchor.y);
    return *this;
}

bool Affine::operator==(const Affine& o) const {
    // A NaN in either transform makes this false, even when a transform is compared with itself.
    return std::fabs(m00 - o.m00) <= 1e-6f && std::fabs(m01 - o.m01) <= 1e-6f &&
           std::fabs(m02 - o.m02) <= 1e-6f && std::fabs(m10 - o.m10) <= 1e-6f &&
           std::fabs(m11 - o.m11) <= 1e-6f && std::fabs(m12 - o.m12) <= 1e-6f;
}

Affine& Affine::setTranslate(float tx, float ty) {
    *this = Affine(true);
    m02 = tx;
    m12 = ty;
    return *this;
}

Affine& Affine::setScale(float fx, float fy) {
    *this = Affine(false);
    m00 = fx;
    m11 = fy;
    return *this;
}

Affine& Affine::setRotate(float deg) {
    const float rad = deg * kDegToRad;
    const float c = std::cos(rad);
    const float s = std::sin(rad);
    *this = Affine(false);
    m00 = c;
    m01 = -s;
    m10 = s;
    m11 = c;
    return *this;
}

Affine& Affine::setSkewX(float deg) {
    *this = Affine(true);
    // Only the shear term is written, so the ones on the diagonal have to come from the identity.
    m01 = std::tan(deg * kDegToRad);
    return *this;
}

Affine& Affine::setSkewY(float deg) {
    *this = Affine(true);
    m10 = std::tan(deg * kDegToRad);
    return *this;
}

Affine& Affine::translate(float tx, float ty) {
    // The offset is in local axes and passes through the linear part: after a scale of 2,
    // translate(5, 0) adds 10 to m02.
    m02 += m00 * tx + m01 * ty;
    m12 += m10 * tx + m11 * ty;
    return *this;
}

Affine& Affine::scale(float fx, float fy) {
    // Scales the columns rather than the rows, which leaves an existing translation as it is.
    m00 *= fx;
    m10 *= fx;
    m01 *= fy;
    m11 *= fy;
    return *this;
}

Affine& Affine::rotate(float deg) {
    const float rad = deg * kDegToRad;
    const float c = std::cos(rad);
    const float s = std::sin(rad);
    // Both new columns mix both old ones, so the old values are kept until all four are written.
    const float a00 = m00, a01 = m01, a10 = m10, a11 = m11;
    m00 = a00 * c + a01 * s;
    m01 = a01 * c - a00 * s;
    m10 = a10 * c + a11 * s;
    m11 = a11 * c - a10 * s;
    return *this;
}

Affine& Affine::skewX(float deg) {
    const float t = std::tan(deg * kDegToRad);
    m01 += m00 * t;
    m11 += m10 * t;
    return *this;
}

Affine& Affine::skewY(float deg) {
    const float t = std::tan(deg * kDegToRad);
    m00 += m01 * t;
    m10 += m11 * t;
    return *this;
}

namespace {

// r = a · b: b acts first. r may be a or b.
void product(const Affine& a, const Affine& b, Affine& r) {
    // All six results exist before r is written, because multiply and premultiply pass the same
    // object as operand and result.
    const float n00 = a.m00 * b.m00 + a.m01 * b.m10;
    const float n01 = a.m00 * b.m01 + a.m01 * b.m11;
    const float n02 = a.m00 * b.m02 + a.m01 * b.m12 + a.m02;
    const float n10 = a.m10 * b.m00 + a.m11 * b.m10;
    const float n11 = a.m10 * b.m01 + a.m11 * b.m11;
    const float n12 = a.m10 * b.m02 + a.m11 * b.m12 + a.m12;
    r.m00 = n00;
    r.m01 = n01;
    r.m02 = n02;
    r.m10 = n10;
    r.m11 = n11;
    r.m12 = n12;
}

} // namespace

Affine& Affine::multiply(const Affine& o) {
    product(o, *this, *this);
    return *this;
}

Affine& Affine::premultiply(const Affine& o) {
    product(*this, o, *this);
    return *this;
}

bool Affine::inverse(Affine& out) const {
    const double det = double(m00) * m11 - double(m01) * m10;
    // The cutoff is absolute while the determinant grows with area: a uniform scale of 0.0005
    // gives 2.5e-7 and counts as singular.
    if (det > -1e-6 && det < 1e-6) return false;
    // Everything read before out is written, so out may be this.
    const float n00 = float(m11 / det);
    const float n01 = float(-m01 / det);
    const float n02 = float((double(m01) * m12 - double(m11) * m02) / det);
    const float n10 = float(-m10 / det);
    const float n11 = float(m00 / det);
    const float n12 = float((double(m10) * m02 - double(m00) * m12) / det);
    out.m00 = n00;
    out.m01 = n01;
    out.m02 = n02;
    out.m10 = n10;
    out.m11 = n11;
    out.m12 = n12;
    return true;
}

Affine Affine::getInverse() const {
    Affine out(true);
    if (!inverse(out)) return Affine(true);
    return out;
}

float Affine::averageScale() const {
    const float row0 = std::sqrt(m00 * m00 + m01 * m01);
    const float row1 = std::sqrt(m10 * m10 + m11 * m11);
    const float mean = (row0 + row1) / 2;
    // With unequal scales the result depends on the rotation: scale (2, 4) gives 3 unrotated but
    // 3.1623 at 45 degrees, where both rows have length sqrt(10).
    return std::round(mean * 10000) / 10000;
}

void Affine::transform(Vec2& p) const {
    transform(p.x, p.y);
}

Vec2 Affine::getTransform(const Vec2& p) const {
    Vec2 r = p;
    transform(r);
    return r;
}

void Affine::transform(float x, float y, float* outX, float* outY) const {
    const float nx = m00 * x + m01 * y + m02;
    const float ny = m10 * x + m11 * y + m12;
    if (outX != nullptr) *outX = nx;
    if (outY != nullptr) *outY = ny;
}

void Affine::transform(float& x, float& y) const {
    // The old x is still needed for ny, so neither reference is written until both results exist.
    const float nx = m00 * x + m01 * y + m02;
    const float ny = m10 * x + m11 * y + m12;
    x = nx;
    y = ny;
}

} // namespace Core
} // namespace ZKVideoEngine
