#pragma once

#include "core/Affine.h"
#include "core/Quaternion.h"
#include "core/Vec3.h"
#include "core/Vec4.h"

namespace ZKVideoEngine {
namespace Core {

class Affine;
class Quaternion;
class Vec3;
class Vec4;

// The 4×4 float matrix of every 3D and GL computation, in OpenGL's
// conventions: column vectors, column-major storage, right-handed rotations in
// radians, projections looking down −z.
//
// Storage: the element in row r and column c (both from 0) is m[4c + r], so
// the translation is m[12], m[13], m[14] and the projective row is m[3], m[7],
// m[11], m[15]. The array is public and is what glUniformMatrix4fv receives.
class Mat4 {
public:
    float m[16];

    Mat4() : Mat4(true) {}
    // The identity when true, all sixteen zero when false.
    explicit Mat4(bool identity);
    // columnMajor true: m[i] = p_i; false: the arguments row by row.
    Mat4(float p0, float p1, float p2, float p3, float p4, float p5, float p6, float p7,
         float p8, float p9, float p10, float p11, float p12, float p13, float p14, float p15,
         bool columnMajor);
    // The same rule for sixteen floats; a null array gives the identity.
    Mat4(const float* a, bool columnMajor);
    // rows true: a, b, c, d are the rows; false: the columns (the opposite
    // sense to the two forms above).
    Mat4(const Vec4& a, const Vec4& b, const Vec4& c, const Vec4& d, bool rows);
    Mat4(const Mat4& other) = default;
    Mat4& operator=(const Mat4& other) = default;

    float& operator[](int i) { return m[i]; }
    float operator[](int i) const { return m[i]; }

    // The arguments row by row.
    Mat4& set(float p0, float p1, float p2, float p3, float p4, float p5, float p6, float p7,
              float p8, float p9, float p10, float p11, float p12, float p13, float p14, float p15);
    Mat4& setZero();
    Mat4& setIdentity();
    static Mat4 identity();

    Mat4& setRow(int i, const Vec4& v);
    Vec4 getRow(int i) const;
    Mat4& setColumn(int i, const Vec4& v);
    Vec4 getColumn(int i) const;
    Mat4& setTranspose();
    void transpose(Mat4& out) const;

    // All sixteen elements within 1e-6.
    bool operator==(const Mat4& o) const;
    bool operator!=(const Mat4& o) const { return !(*this == o); }

    // The identity carrying a 2D affine in its x/y rows and columns.
    Mat4& setWithAffine(const Affine& a);
    Affine getAffine() const;
    // Sets the translation m[12..14] and nothing else.
    Mat4& position(const Vec3& v);

    // Element by element.
    Mat4 operator+(const Mat4& o) const;
    Mat4 operator-(const Mat4& o) const;
    Mat4 operator*(float f) const;
    Mat4& add(const Mat4& o);
    Mat4& subtract(const Mat4& o);
    static void add(const Mat4& a, const Mat4& b, Mat4& out);
    static void subtract(const Mat4& a, const Mat4& b, Mat4& out);

    // Matrix products: a × b applies b first to points.
    Mat4 operator*(const Mat4& o) const;
    Mat4& mult(const Mat4& o);  // this = this × o
    // out = a × b; out may be a or b.
    static void mult(const Mat4& a, const Mat4& b, Mat4& out);

    Vec4 operator*(const Vec4& v) const;
    Vec4 mult(const Vec4& v) const;
    // (M·(v, 1)).xyz without division.
    Vec3 operator*(const Vec3& v) const;
    Vec3 mult(const Vec3& v) const;
    // (M·(v, 1)).xyz divided by its w; w = 0 is not tested.
    Vec3 multAndProject(const Vec3& v) const;
    // (M·(v, 0)).xyz
    Vec3 multWithoutTranslate(const Vec3& v) const;

    float determinant() const;
    // Only a determinant of exactly 0 is singular: then out = identity, false.
    bool getInverse(Mat4& out) const;
    float getMaxScaleOnAxis() const;

    // Builders: each resets the whole matrix.
    Mat4& setTranslate(const Vec3& v);
    Mat4& setTranslate(float x, float y, float z);
    Mat4& setScale(const Vec3& v);
    Mat4& setScale(float x, float y, float z);
    Mat4& setXRotation(float a);
    Mat4& setYRotation(float a);
    Mat4& setZRotation(float a);
    // About the normalised axis (a zero axis becomes the x axis).
    Mat4& setRotation(float a, const Vec3& axis);
    Mat4& setRotation(float a, float x, float y, float z);
    Mat4& setWithQuaternion(const Quaternion& q);
    // T(position) · R(q) · S(scale)
    Mat4& compose(const Vec3& position, const Quaternion& q, const Vec3& scale);
    // T(position) · R(q) · S(scale) · T(−anchor): maps anchor to position.
    Mat4& compose(const Vec3& anchor, const Vec3& position, const Quaternion& q, const Vec3& scale);
    Mat4& setPerspective(float fovY, float aspect, float near, float far);
    Mat4& setFrustum(float left, float right, float bottom, float top, float near, float far);
    // The vertical pair comes top first: top maps to y = +1, bottom to −1.
    Mat4& setOrtho(float left, float right, float top, float bottom, float near, float far);
    // Writes the orientation columns 0..2 only; the translation and the
    // projective row keep their values.
    Mat4& setLookAt(const Vec3& eye, const Vec3& target, const Vec3& up);
    Mat4& setLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
                    float upX, float upY, float upZ);
    // Composition space (top-left origin, y down) to the centred, y-up GL
    // space of a w × h composition: (x, y, z) → (x − w/2, h/2 − y, −z).
    static Mat4 getAEToGLConversionMatrix(float w, float h);

    // Appliers: this = this · X, so X acts first in local coordinates.
    Mat4& translate(float x, float y, float z);
    Mat4& translate(const Vec3& v);
    Mat4& translate(const Vec4& v);  // w ignored
    Mat4& scale(float x, float y, float z);
    Mat4& scale(const Vec3& v);
    Mat4& scale(const Vec4& v);  // w ignored
    Mat4& rotate(float a, float x, float y, float z);
    Mat4& rotate(float a, const Vec3& axis);
    Mat4& rotate(float a, const Vec4& axis);  // w ignored
    Mat4& rotateX(float a);
    Mat4& rotateY(float a);
    Mat4& rotateZ(float a);

    // Splits an affine matrix into translation, rotation and scale; a negative
    // determinant shows as a negative x scale.
    void decompose(Vec3& position, Quaternion& q, Vec3& scale) const;
    // The inverse of compose with an anchor: position is where anchor lands.
    void decompose(const Vec3& anchor, Vec3& position, Quaternion& q, Vec3& scale) const;
};

} // namespace Core
} // namespace ZKVideoEngine
