/*
 * Compares, combines and resizes rectangles. Since only the origin and size are stored, the set
 * operations work out the four edges first and convert back to a size at the end. Apart from
 * include(), which changes this object, the operations return a new Rect or a bool.
 */
#include "core/Rect.h"

#include <algorithm>
#include <cmath>

namespace ZKVideoEngine {
namespace Core {

bool Rect::operator==(const Rect& r) const {
    const float eps = 1e-6f;
    return std::fabs(mRect.x - r.mRect.x) <= eps && std::fabs(mRect.y - r.mRect.y) <= eps &&
           std::fabs(mRect.z - r.mRect.z) <= eps && std::fabs(mRect.w - r.mRect.w) <= eps;
}

bool Rect::containsRect(const Rect& r) const {
    return r.getLeft() >= getLeft() && r.getTop() >= getTop() && r.getRight() <= getRight() &&
           r.getBottom() <= getBottom();
}

bool Rect::containsPoint(const Vec2& p) const {
    return getLeft() <= p.x && p.x <= getRight() && getTop() <= p.y && p.y <= getBottom();
}

// Spans 0..10 and 10..20 fail here because 10 < 10 is false, while touches() accepts them.
bool Rect::intersects(const Rect& r) const {
    return getLeft() < r.getRight() && getTop() < r.getBottom() && r.getLeft() < getRight() &&
           r.getTop() < getBottom();
}

bool Rect::touches(const Rect& r) const {
    return getLeft() <= r.getRight() && getTop() <= r.getBottom() && r.getLeft() <= getRight() &&
           r.getTop() <= getBottom();
}

// Spans 0..10 and 20..25 give left 20 and right 10, hence width -10.
Rect Rect::intersect(const Rect& r) const {
    float left = std::max(getLeft(), r.getLeft());
    float top = std::max(getTop(), r.getTop());
    float right = std::min(getRight(), r.getRight());
    float bottom = std::min(getBottom(), r.getBottom());
    return Rect(left, top, right - left, bottom - top);
}

Rect Rect::unite(const Rect& r) const {
    float left = std::min(getLeft(), r.getLeft());
    float top = std::min(getTop(), r.getTop());
    float right = std::max(getRight(), r.getRight());
    float bottom = std::max(getBottom(), r.getBottom());
    return Rect(left, top, right - left, bottom - top);
}

// All four edges are read before the write, because right and bottom depend on the old origin.
Rect& Rect::include(const Vec2& p) {
    float left = std::min(getLeft(), p.x);
    float top = std::min(getTop(), p.y);
    float right = std::max(getRight(), p.x);
    float bottom = std::max(getBottom(), p.y);
    mRect.set(left, top, right - left, bottom - top);
    return *this;
}

Rect Rect::getInclude(const Vec2& p) const {
    Rect r(*this);
    return r.include(p);
}

// The size grows by twice m because both sides move: x = 10, width 4 and m.x = 1 give x = 9, width
// 6.
Rect Rect::expand(const Vec2& m) const {
    return Rect(mRect.x - m.x, mRect.y - m.y, mRect.z + 2 * m.x, mRect.w + 2 * m.y);
}

// With x = 10, width 4 and fx = 2, the growth is 4, so x becomes 8 and the width 8, still centred
// on 12.
Rect Rect::scale(float fx, float fy) const {
    // Half the growth on each side keeps the centre where it was.
    Vec2 growth(mRect.z * fx - mRect.z, mRect.w * fy - mRect.w);
    return expand(growth / 2);
}

} // namespace Core
} // namespace ZKVideoEngine
