#include "core/Euler.h"

#include <cmath>

#include "core/Mat4.h"
#include "core/Quaternion.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

// Beyond this sine the middle angle is at ±90° and the outer two turn about
// the same axis, so one of them is fixed at 0.
const float kGimbalLimit = 0.999999f;

float clampUnit(float s) {
    return s < -1.f ? -1.f : (s > 1.f ? 1.f : s);
}

// Element in row r and column c (both from 1) of the column-major matrix.
float at(const Mat4& m, int r, int c) {
    return m.m[(c - 1) * 4 + (r - 1)];
}

} // namespace

Euler& Euler::set(float xValue, float yValue, float zValue, int orderValue) {
    x = xValue;
    y = yValue;
    z = zValue;
    if (orderValue != 0) order = static_cast<RotationOrder>(orderValue);
    return *this;
}

Euler& Euler::setWithMat4(const Mat4& m, int orderValue) {
    int use = orderValue != 0 ? orderValue : static_cast<int>(order);
    // An Euler built with order 0 still means the default order.
    if (use == 0) use = XYZ;
    order = static_cast<RotationOrder>(use);

    const float m11 = at(m, 1, 1), m12 = at(m, 1, 2), m13 = at(m, 1, 3);
    const float m21 = at(m, 2, 1), m22 = at(m, 2, 2), m23 = at(m, 2, 3);
    const float m31 = at(m, 3, 1), m32 = at(m, 3, 2), m33 = at(m, 3, 3);

    switch (use) {
    case XYZ:
        y = std::asin(clampUnit(m13));
        if (std::fabs(m13) < kGimbalLimit) {
            x = std::atan2(-m23, m33);
            z = std::atan2(-m12, m11);
        } else {
            x = std::atan2(m32, m22);
            z = 0;
        }
        break;
    case YZX:
        z = std::asin(clampUnit(m21));
        if (std::fabs(m21) < kGimbalLimit) {
            x = std::atan2(-m23, m22);
            y = std::atan2(-m31, m11);
        } else {
            x = 0;
            y = std::atan2(m13, m33);
        }
        break;
    case ZXY:
        x = std::asin(clampUnit(m32));
        if (std::fabs(m32) < kGimbalLimit) {
            y = std::atan2(-m31, m33);
            z = std::atan2(-m12, m22);
        } else {
            y = 0;
            z = std::atan2(m21, m11);
        }
        break;
    // In the next three orders the middle angle's sine sits in the matrix
    // with a minus sign; reading it without one would hand back the angles of
    // a different rotation from the one setWithEuler built.
    case XZY:
        z = std::asin(-clampUnit(m12));
        if (std::fabs(m12) < kGimbalLimit) {
            x = std::atan2(m32, m22);
            y = std::atan2(m13, m11);
        } else {
            x = std::atan2(-m23, m33);
            y = 0;
        }
        break;
    case YXZ:
        x = std::asin(-clampUnit(m23));
        if (std::fabs(m23) < kGimbalLimit) {
            y = std::atan2(m13, m33);
            z = std::atan2(m21, m22);
        } else {
            y = std::atan2(-m31, m11);
            z = 0;
        }
        break;
    case ZYX:
        y = std::asin(-clampUnit(m31));
        if (std::fabs(m31) < kGimbalLimit) {
            x = std::atan2(m32, m33);
            z = std::atan2(m21, m11);
        } else {
            x = 0;
            z = std::atan2(-m12, m22);
        }
        break;
    default:
        // Unknown order: stored, angles kept.
        break;
    }
    return *this;
}

Euler& Euler::setWithQuaternion(const Quaternion& q, int orderValue) {
    Mat4 rotation;
    rotation.setWithQuaternion(q);
    return setWithMat4(rotation, orderValue);
}

bool Euler::operator==(const Euler& e) const {
    return std::fabs(x - e.x) <= 1e-6f && std::fabs(y - e.y) <= 1e-6f &&
           std::fabs(z - e.z) <= 1e-6f && order == e.order;
}

} // namespace Core
} // namespace ZKVideoEngine
