#include "core/Vec2i.h"

#include <climits>
#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

// A zero divisor gives 0. INT_MIN / -1 does not fit an int and traps on most
// processors; it wraps to INT_MIN as the other int arithmetic does.
int safeDivide(int a, int b) {
    if (b == 0) return 0;
    if (b == -1) return a == INT_MIN ? INT_MIN : -a;
    return a / b;
}

// A zero divisor gives the dividend; INT_MIN % -1 is 0 without the trap.
int safeModulo(int a, int b) {
    if (b == 0) return a;
    if (b == -1) return 0;
    return a % b;
}

// A product outside the int range saturates and NaN gives 0: converting
// either to int directly is undefined.
int scaleTruncated(int a, float f) {
    const float p = static_cast<float>(a) * f;
    if (std::isnan(p)) return 0;
    if (p >= 2147483648.0f) return INT_MAX;
    if (p < -2147483648.0f) return INT_MIN;
    return static_cast<int>(p);
}

} // namespace

Vec2i& Vec2i::fromArray(const int* a, int i) {
    if (a == nullptr) return *this;
    x = a[i];
    y = a[i + 1];
    return *this;
}

Vec2i& Vec2i::divide(const Vec2i& v) {
    x = safeDivide(x, v.x);
    y = safeDivide(y, v.y);
    return *this;
}

Vec2i& Vec2i::divide(int s) {
    x = safeDivide(x, s);
    y = safeDivide(y, s);
    return *this;
}

Vec2i Vec2i::operator*(float f) const {
    return Vec2i(scaleTruncated(x, f), scaleTruncated(y, f));
}

Vec2i& Vec2i::operator*=(float f) {
    x = scaleTruncated(x, f);
    y = scaleTruncated(y, f);
    return *this;
}

Vec2i Vec2i::modulo(const Vec2i& v) const {
    return Vec2i(safeModulo(x, v.x), safeModulo(y, v.y));
}

float Vec2i::length() const {
    return std::sqrt(static_cast<float>(lengthSquare()));
}

float Vec2i::distance(const Vec2i& v) const {
    int dx = x - v.x;
    int dy = y - v.y;
    return std::sqrt(static_cast<float>(dx * dx + dy * dy));
}

} // namespace Core
} // namespace ZKVideoEngine
