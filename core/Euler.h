#pragma once

#include <cstdint>

namespace ZKVideoEngine {
namespace Core {

class Mat4;
class Quaternion;

// Three rotation angles in radians and the order they are applied in. The
// rotation of order XYZ is Rx(x) · Ry(y) · Rz(z) acting on column vectors, so
// a point is turned about z first. 3D layer rotations arrive in this form.
class Euler {
public:
    enum RotationOrder : int32_t {
        XYZ = 1,
        YZX = 2,
        ZXY = 3,
        XZY = 4,
        YXZ = 5,
        ZYX = 6,
    };

    float x;
    float y;
    float z;
    RotationOrder order;

    Euler() : x(0), y(0), z(0), order(XYZ) {}
    // Any order value is stored as given; the operations that use it read 0
    // as the default order XYZ.
    Euler(float xValue, float yValue, float zValue, int orderValue = XYZ)
        : x(xValue), y(yValue), z(zValue), order(static_cast<RotationOrder>(orderValue)) {}
    Euler(const Euler& other) = default;
    Euler& operator=(const Euler& other) = default;

    // Order 0 keeps the current order.
    Euler& set(float xValue, float yValue, float zValue, int orderValue);

    // Angles of the rotation in the upper 3×3 of m; order 0 uses the current
    // order. The order used is stored; orders outside 1..6 keep the angles.
    Euler& setWithMat4(const Mat4& m, int orderValue);
    Euler& setWithQuaternion(const Quaternion& q, int orderValue);

    // Angles within 1e-6 and the same order.
    bool operator==(const Euler& e) const;
    bool operator!=(const Euler& e) const { return !(*this == e); }
};

} // namespace Core
} // namespace ZKVideoEngine
