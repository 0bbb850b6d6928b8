#pragma once

#include "core/Vec2.h"

namespace ZKVideoEngine {
namespace Core {

class Vec2;

// The 2D affine transform [m00 m01 m02; m10 m11 m12] stored row by row, with
// (m02, m12) the translation; angles in degrees. In composition space (y down)
// a positive angle turns clockwise on screen.
//
// "this · T" means T acts first, in the transform's local coordinates. Note
// that multiply and premultiply put the argument on the opposite sides from
// those of Quaternion and Mat4.
class Affine {
public:
    float m00;
    float m01;
    float m02;
    float m10;
    float m11;
    float m12;

    Affine() : Affine(true) {}
    // The identity when true, all six zero when false.
    explicit Affine(bool identity);
    // Column by column, as in the matrix(a, b, c, d, e, f) notation of SVG:
    // m00 = p0, m10 = p1, m01 = p2, m11 = p3, m02 = p4, m12 = p5.
    Affine(float p0, float p1, float p2, float p3, float p4, float p5);
    Affine(const Affine& other) = default;
    Affine& operator=(const Affine& other) = default;

    Affine& set(float p0, float p1, float p2, float p3, float p4, float p5);
    // The layer transform T(position) · R(deg) · S(scale) · T(−anchor): the
    // anchor lands on position, scaled and then rotated about it.
    Affine& set(const Vec2& anchor, const Vec2& position, const Vec2& scale, float deg);

    // All six within 1e-6.
    bool operator==(const Affine& o) const;
    bool operator!=(const Affine& o) const { return !(*this == o); }

    // Builders: each resets the whole transform.
    Affine& setTranslate(float tx, float ty);
    Affine& setScale(float fx, float fy);
    Affine& setRotate(float deg);
    Affine& setSkewX(float deg);
    Affine& setSkewY(float deg);

    // Appliers: this = this · X.
    Affine& translate(float tx, float ty);
    Affine& scale(float fx, float fy);
    Affine& rotate(float deg);
    Affine& skewX(float deg);
    Affine& skewY(float deg);

    Affine& multiply(const Affine& o);     // this = o · this: this acts first, then o
    Affine& premultiply(const Affine& o);  // this = this · o: o acts first, then this

    // False, with out untouched, when |det| < 1e-6.
    bool inverse(Affine& out) const;
    // The identity for a singular transform.
    Affine getInverse() const;

    // Mean length of the two rows, rounded to four decimals.
    float averageScale() const;

    void transform(Vec2& p) const;
    Vec2 getTransform(const Vec2& p) const;
    void transform(float x, float y, float* outX, float* outY) const;
    void transform(float& x, float& y) const;
};

} // namespace Core
} // namespace ZKVideoEngine
