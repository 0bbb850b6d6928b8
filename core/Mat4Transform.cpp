// Mat4's transform builders, appliers, projections and decomposition.
#include "core/Mat4.h"

#include <cmath>

namespace ZKVideoEngine {
namespace Core {

Mat4& Mat4::setTranslate(const Vec3& v) {
    return setTranslate(v.x, v.y, v.z);
}

Mat4& Mat4::setTranslate(float x, float y, float z) {
    setIdentity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return *this;
}

Mat4& Mat4::setScale(const Vec3& v) {
    return setScale(v.x, v.y, v.z);
}

Mat4& Mat4::setScale(float x, float y, float z) {
    setIdentity();
    m[0] = x;
    m[5] = y;
    m[10] = z;
    return *this;
}

// A positive quarter turn takes +y to +z: column 1 becomes (0, c, s) = (0, 0, 1).
Mat4& Mat4::setXRotation(float a) {
    const float c = std::cos(a), s = std::sin(a);
    setIdentity();
    m[5] = c;
    m[6] = s;
    m[9] = -s;
    m[10] = c;
    return *this;
}

// The minus sign sits on m[2], below the diagonal, because a positive turn about y runs from +z to
// +x: at a quarter turn column 2 is (1, 0, 0).
Mat4& Mat4::setYRotation(float a) {
    const float c = std::cos(a), s = std::sin(a);
    setIdentity();
    m[0] = c;
    m[2] = -s;
    m[8] = s;
    m[10] = c;
    return *this;
}

Mat4& Mat4::setZRotation(float a) {
    const float c = std::cos(a), s = std::sin(a);
    setIdentity();
    m[0] = c;
    m[1] = s;
    m[4] = -s;
    m[5] = c;
    return *this;
}

// The axis is normalised in a copy, so the caller's vector is unchanged. For the axis (0, 0, 1)
// the terms reduce to m[0] = c, m[1] = s and m[10] = t + c = 1, the same as setZRotation.
Mat4& Mat4::setRotation(float a, const Vec3& axis) {
    Vec3 u = axis;
    u.normalize();
    const float c = std::cos(a), s = std::sin(a), t = 1 - c;
    const float x = u.x, y = u.y, z = u.z;
    setZero();
    m[0] = t * x * x + c;
    m[1] = t * x * y + s * z;
    m[2] = t * x * z - s * y;
    m[4] = t * x * y - s * z;
    m[5] = t * y * y + c;
    m[6] = t * y * z + s * x;
    m[8] = t * x * z + s * y;
    m[9] = t * y * z - s * x;
    m[10] = t * z * z + c;
    m[15] = 1;
    return *this;
}

Mat4& Mat4::setRotation(float a, float x, float y, float z) {
    return setRotation(a, Vec3(x, y, z));
}

// The formula holds for a unit quaternion, and q is used as given. A half turn about z, (0, 0, 1,
// 0), gives m[0] = m[5] = -1 and m[10] = 1.
Mat4& Mat4::setWithQuaternion(const Quaternion& q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    setZero();
    m[0] = 1 - 2 * (y * y + z * z);
    m[1] = 2 * (x * y + w * z);
    m[2] = 2 * (x * z - w * y);
    m[4] = 2 * (x * y - w * z);
    m[5] = 1 - 2 * (x * x + z * z);
    m[6] = 2 * (y * z + w * x);
    m[8] = 2 * (x * z + w * y);
    m[9] = 2 * (y * z - w * x);
    m[10] = 1 - 2 * (x * x + y * y);
    m[15] = 1;
    return *this;
}

Mat4& Mat4::compose(const Vec3& position, const Quaternion& q, const Vec3& scale) {
    return compose(Vec3(0, 0, 0), position, q, scale);
}

Mat4& Mat4::compose(const Vec3& anchor, const Vec3& position, const Quaternion& q,
                    const Vec3& scale) {
    setWithQuaternion(q);
    // T(position) · R · T(−anchor·scale), then the columns scaled: the anchor
    // lands on position.
    const Vec3 k = anchor * scale;
    // These lines must run while the columns are still pure rotation: k already carries the scale,
    // so scaling the columns first would apply it twice. Without rotation, anchor 10, scale 2 and
    // position 100 give 100 - 20 = 80, and x = 10 then maps to 20 + 80 = 100.
    m[12] = position.x - (m[0] * k.x + m[4] * k.y + m[8] * k.z);
    m[13] = position.y - (m[1] * k.x + m[5] * k.y + m[9] * k.z);
    m[14] = position.z - (m[2] * k.x + m[6] * k.y + m[10] * k.z);
    const float f[3] = {scale.x, scale.y, scale.z};
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) m[4 * c + r] *= f[c];
    }
    return *this;
}

// fovY is the full vertical angle. m[11] = -1 makes w = -z, and depth runs from -1 at the near
// plane to +1 at the far one: near 1 and far 3 give m[10] = -2 and m[14] = -3, so z = -3 yields (6
// - 3) / 3 = 1. near and far must differ.
Mat4& Mat4::setPerspective(float fovY, float aspect, float near, float far) {
    const float f = 1 / std::tan(fovY / 2);
    setZero();
    m[0] = f / aspect;
    m[5] = f;
    m[10] = (near + far) / (near - far);
    m[11] = -1;
    m[14] = 2 * far * near / (near - far);
    return *this;
}

// The edges are measured on the near plane. The off-centre terms sit in the z column because the
// later division by -z turns them into a constant shift; for a symmetric window they are 0.
Mat4& Mat4::setFrustum(float left, float right, float bottom, float top, float near, float far) {
    setZero();
    m[0] = 2 * near / (right - left);
    m[5] = 2 * near / (top - bottom);
    m[8] = (right + left) / (right - left);
    m[9] = (top + bottom) / (top - bottom);
    m[10] = -(far + near) / (far - near);
    m[11] = -1;
    m[14] = -2 * far * near / (far - near);
    return *this;
}

Mat4& Mat4::setOrtho(float left, float right, float top, float bottom, float near, float far) {
    setZero();
    m[0] = 2 / (right - left);
    m[5] = 2 / (top - bottom);
    m[10] = -2 / (far - near);
    m[12] = -(right + left) / (right - left);
    m[13] = -(top + bottom) / (top - bottom);
    m[14] = -(far + near) / (far - near);
    m[15] = 1;
    return *this;
}

// z points from the target back to the eye, since the view direction is -z. y needs no
// normalising, being the cross product of two perpendicular unit vectors. up must not be parallel
// to eye - target, or x has no direction.
Mat4& Mat4::setLookAt(const Vec3& eye, const Vec3& target, const Vec3& up) {
    Vec3 z = eye - target;
    z.normalize();
    Vec3 x = up.cross(z);
    x.normalize();
    const Vec3 y = z.cross(x);
    m[0] = x.x;
    m[1] = x.y;
    m[2] = x.z;
    m[4] = y.x;
    m[5] = y.y;
    m[6] = y.z;
    m[8] = z.x;
    m[9] = z.y;
    m[10] = z.z;
    return *this;
}

Mat4& Mat4::setLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY,
                      float targetZ, float upX, float upY, float upZ) {
    return setLookAt(Vec3(eyeX, eyeY, eyeZ), Vec3(targetX, targetY, targetZ), Vec3(upX, upY, upZ));
}

// For 200 × 100 the corner (0, 0) goes to (-100, 50) and (200, 100) to (100, -50). Flipping both y
// and z keeps the determinant at +1, so handedness is preserved.
Mat4 Mat4::getAEToGLConversionMatrix(float w, float h) {
    return Mat4(1, 0, 0, -w / 2,
                0, -1, 0, h / 2,
                0, 0, -1, 0,
                0, 0, 0, 1, false);
}

// A product with a translation changes column 3 alone, so it is done in place. The offset passes
// through the existing columns: after a scale of 2, translate(5, 0, 0) moves by 10.
Mat4& Mat4::translate(float x, float y, float z) {
    for (int r = 0; r < 4; ++r) m[12 + r] += m[r] * x + m[4 + r] * y + m[8 + r] * z;
    return *this;
}

Mat4& Mat4::translate(const Vec3& v) {
    return translate(v.x, v.y, v.z);
}

Mat4& Mat4::translate(const Vec4& v) {
    return translate(v.x, v.y, v.z);
}

// Scales the basis columns and leaves column 3, so the local origin stays where it is.
Mat4& Mat4::scale(float x, float y, float z) {
    for (int r = 0; r < 4; ++r) {
        m[r] *= x;
        m[4 + r] *= y;
        m[8 + r] *= z;
    }
    return *this;
}

Mat4& Mat4::scale(const Vec3& v) {
    return scale(v.x, v.y, v.z);
}

Mat4& Mat4::scale(const Vec4& v) {
    return scale(v.x, v.y, v.z);
}

Mat4& Mat4::rotate(float a, float x, float y, float z) {
    Mat4 r;
    r.setRotation(a, x, y, z);
    return mult(r);
}

Mat4& Mat4::rotate(float a, const Vec3& axis) {
    return rotate(a, axis.x, axis.y, axis.z);
}

Mat4& Mat4::rotate(float a, const Vec4& axis) {
    return rotate(a, axis.x, axis.y, axis.z);
}

Mat4& Mat4::rotateX(float a) {
    Mat4 r;
    r.setXRotation(a);
    return mult(r);
}

Mat4& Mat4::rotateY(float a) {
    Mat4 r;
    r.setYRotation(a);
    return mult(r);
}

Mat4& Mat4::rotateZ(float a) {
    Mat4 r;
    r.setZRotation(a);
    return mult(r);
}

void Mat4::decompose(Vec3& position, Quaternion& q, Vec3& scale) const {
    position.set(m[12], m[13], m[14]);
    float k[3];
    for (int c = 0; c < 3; ++c) {
        k[c] = std::sqrt(m[4 * c] * m[4 * c] + m[4 * c + 1] * m[4 * c + 1] + m[4 * c + 2] * m[4 * c + 2]);
    }
    // A mirror shows as a negative x scale.
    if (determinant() < 0) k[0] = -k[0];
    // Keeps the division below finite for a flattened axis.
    for (float& f : k) {
        if (f == 0) f = 1e-6f;
    }
    // Dividing column 0 by a negative k[0] turns a mirrored basis into a proper rotation, which a
    // quaternion can hold. A scale of (1, -1, 1) thus comes back as (-1, 1, 1) with a half turn
    // about z.
    Mat4 rotation(*this);
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) rotation.m[4 * c + r] /= k[c];
    }
    q.setWithMat4(rotation);
    scale.set(k[0], k[1], k[2]);
}

// The plain form yields where the local origin lands; adding the turned and scaled anchor moves
// that to the anchor's landing point, such as 80 + 2·10 = 100. anchor and position must be
// separate objects, as position is written before anchor is read.
void Mat4::decompose(const Vec3& anchor, Vec3& position, Quaternion& q, Vec3& scale) const {
    decompose(position, q, scale);
    position += multWithoutTranslate(anchor);
}

} // namespace Core
} // namespace ZKVideoEngine
